; windows/nsis/SerbianLatin.nsh: the Modern UI's words in Serbian, Latin script, ekavian, as the
; game speaks, in place of the ones NSIS ships. The installer names the game "igra"; $(^NameDA)
; stands for its name.

!insertmacro LANGFILE "SerbianLatin" "Serbian (Latin)" "Srpski" =

!ifdef MUI_WELCOMEPAGE
  ${LangFileString} MUI_TEXT_WELCOME_INFO_TITLE "Dobro došli u instalaciju igre $(^NameDA)"
  ${LangFileString} MUI_TEXT_WELCOME_INFO_TEXT "Ovaj vodič će instalirati igru $(^NameDA) na vaš računar.$\r$\n$\r$\nPre nego što nastavite, zatvorite ostale programe.$\r$\n$\r$\n$_CLICK"
!endif

!ifdef MUI_UNWELCOMEPAGE
  ${LangFileString} MUI_UNTEXT_WELCOME_INFO_TITLE "Dobro došli u uklanjanje igre $(^NameDA)"
  ${LangFileString} MUI_UNTEXT_WELCOME_INFO_TEXT "Ovaj vodič će ukloniti igru $(^NameDA) sa vašeg računara.$\r$\n$\r$\nPre nego što nastavite, zatvorite igru $(^NameDA).$\r$\n$\r$\n$_CLICK"
!endif

!ifdef MUI_LICENSEPAGE
  ${LangFileString} MUI_TEXT_LICENSE_TITLE "Licenca"
  ${LangFileString} MUI_TEXT_LICENSE_SUBTITLE "Pročitajte uslove licence pre instalacije igre $(^NameDA)."
  ${LangFileString} MUI_INNERTEXT_LICENSE_BOTTOM "Ako prihvatate uslove licence, kliknite „Prihvatam“ za nastavak. Igra $(^NameDA) se instalira samo uz prihvaćenu licencu."
  ${LangFileString} MUI_INNERTEXT_LICENSE_BOTTOM_CHECKBOX "Ako prihvatate uslove licence, označite polje ispod. Igra $(^NameDA) se instalira samo uz prihvaćenu licencu. $_CLICK"
  ${LangFileString} MUI_INNERTEXT_LICENSE_BOTTOM_RADIOBUTTONS "Ako prihvatate uslove licence, izaberite prvu opciju ispod. Igra $(^NameDA) se instalira samo uz prihvaćenu licencu. $_CLICK"
!endif

!ifdef MUI_UNLICENSEPAGE
  ${LangFileString} MUI_UNTEXT_LICENSE_TITLE "Licenca"
  ${LangFileString} MUI_UNTEXT_LICENSE_SUBTITLE "Pročitajte uslove licence pre uklanjanja igre $(^NameDA)."
  ${LangFileString} MUI_UNINNERTEXT_LICENSE_BOTTOM "Ako prihvatate uslove licence, kliknite „Prihvatam“ za nastavak. Igra $(^NameDA) se uklanja samo uz prihvaćenu licencu."
  ${LangFileString} MUI_UNINNERTEXT_LICENSE_BOTTOM_CHECKBOX "Ako prihvatate uslove licence, označite polje ispod. Igra $(^NameDA) se uklanja samo uz prihvaćenu licencu. $_CLICK"
  ${LangFileString} MUI_UNINNERTEXT_LICENSE_BOTTOM_RADIOBUTTONS "Ako prihvatate uslove licence, izaberite prvu opciju ispod. Igra $(^NameDA) se uklanja samo uz prihvaćenu licencu. $_CLICK"
!endif

!ifdef MUI_LICENSEPAGE | MUI_UNLICENSEPAGE
  ${LangFileString} MUI_INNERTEXT_LICENSE_TOP "Pritisnite Page Down da vidite ostatak licence."
!endif

!ifdef MUI_COMPONENTSPAGE
  ${LangFileString} MUI_TEXT_COMPONENTS_TITLE "Izbor delova"
  ${LangFileString} MUI_TEXT_COMPONENTS_SUBTITLE "Izaberite delove igre $(^NameDA) koje želite da instalirate."
!endif

!ifdef MUI_UNCOMPONENTSPAGE
  ${LangFileString} MUI_UNTEXT_COMPONENTS_TITLE "Izbor delova"
  ${LangFileString} MUI_UNTEXT_COMPONENTS_SUBTITLE "Izaberite delove igre $(^NameDA) koje želite da uklonite."
!endif

!ifdef MUI_COMPONENTSPAGE | MUI_UNCOMPONENTSPAGE
  ${LangFileString} MUI_INNERTEXT_COMPONENTS_DESCRIPTION_TITLE "Opis"
  !ifndef NSIS_CONFIG_COMPONENTPAGE_ALTERNATIVE
    ${LangFileString} MUI_INNERTEXT_COMPONENTS_DESCRIPTION_INFO "Postavite miš na deo da vidite njegov opis."
  !else
    ${LangFileString} MUI_INNERTEXT_COMPONENTS_DESCRIPTION_INFO "Izaberite deo da vidite njegov opis."
  !endif
!endif

!ifdef MUI_DIRECTORYPAGE
  ${LangFileString} MUI_TEXT_DIRECTORY_TITLE "Izbor foldera"
  ${LangFileString} MUI_TEXT_DIRECTORY_SUBTITLE "Izaberite folder u koji se instalira igra $(^NameDA)."
!endif

!ifdef MUI_UNDIRECTORYPAGE
  ${LangFileString} MUI_UNTEXT_DIRECTORY_TITLE "Izbor foldera"
  ${LangFileString} MUI_UNTEXT_DIRECTORY_SUBTITLE "Izaberite folder iz kog se uklanja igra $(^NameDA)."
!endif

!ifdef MUI_INSTFILESPAGE
  ${LangFileString} MUI_TEXT_INSTALLING_TITLE "Instaliranje"
  ${LangFileString} MUI_TEXT_INSTALLING_SUBTITLE "Sačekajte dok se igra $(^NameDA) instalira."
  ${LangFileString} MUI_TEXT_FINISH_TITLE "Instalacija je gotova"
  ${LangFileString} MUI_TEXT_FINISH_SUBTITLE "Instalacija je uspešno završena."
  ${LangFileString} MUI_TEXT_ABORT_TITLE "Instalacija je prekinuta"
  ${LangFileString} MUI_TEXT_ABORT_SUBTITLE "Instalacija nije uspešno završena."
!endif

!ifdef MUI_UNINSTFILESPAGE
  ${LangFileString} MUI_UNTEXT_UNINSTALLING_TITLE "Uklanjanje"
  ${LangFileString} MUI_UNTEXT_UNINSTALLING_SUBTITLE "Sačekajte dok se igra $(^NameDA) uklanja."
  ${LangFileString} MUI_UNTEXT_FINISH_TITLE "Uklanjanje je gotovo"
  ${LangFileString} MUI_UNTEXT_FINISH_SUBTITLE "Uklanjanje je uspešno završeno."
  ${LangFileString} MUI_UNTEXT_ABORT_TITLE "Uklanjanje je prekinuto"
  ${LangFileString} MUI_UNTEXT_ABORT_SUBTITLE "Uklanjanje nije uspešno završeno."
!endif

!ifdef MUI_FINISHPAGE
  ${LangFileString} MUI_TEXT_FINISH_INFO_TITLE "Instalacija igre $(^NameDA) je gotova"
  ${LangFileString} MUI_TEXT_FINISH_INFO_TEXT "Igra $(^NameDA) je instalirana na vaš računar.$\r$\n$\r$\nKliknite „Završi“ da zatvorite ovaj prozor."
  ${LangFileString} MUI_TEXT_FINISH_INFO_REBOOT "Računar mora ponovo da se pokrene da bi se instalacija igre $(^NameDA) završila. Želite li to sada?"
!endif

!ifdef MUI_UNFINISHPAGE
  ${LangFileString} MUI_UNTEXT_FINISH_INFO_TITLE "Uklanjanje igre $(^NameDA) je gotovo"
  ${LangFileString} MUI_UNTEXT_FINISH_INFO_TEXT "Igra $(^NameDA) je uklonjena sa vašeg računara.$\r$\n$\r$\nKliknite „Završi“ da zatvorite ovaj prozor."
  ${LangFileString} MUI_UNTEXT_FINISH_INFO_REBOOT "Računar mora ponovo da se pokrene da bi se uklanjanje igre $(^NameDA) završilo. Želite li to sada?"
!endif

!ifdef MUI_FINISHPAGE | MUI_UNFINISHPAGE
  ${LangFileString} MUI_TEXT_FINISH_REBOOTNOW "Pokreni računar ponovo sada"
  ${LangFileString} MUI_TEXT_FINISH_REBOOTLATER "Pokrenuću ga ponovo kasnije"
  ${LangFileString} MUI_TEXT_FINISH_RUN "&Pokreni igru $(^NameDA)"
  ${LangFileString} MUI_TEXT_FINISH_SHOWREADME "Prikaži &uputstvo"
  ${LangFileString} MUI_BUTTONTEXT_FINISH "&Završi"
!endif

!ifdef MUI_STARTMENUPAGE
  ${LangFileString} MUI_TEXT_STARTMENU_TITLE "Folder u meniju Start"
  ${LangFileString} MUI_TEXT_STARTMENU_SUBTITLE "Izaberite folder u meniju Start za prečice igre $(^NameDA)."
  ${LangFileString} MUI_INNERTEXT_STARTMENU_TOP "Izaberite folder u meniju Start u kom će biti prečice igre. Možete upisati i ime novog foldera."
  ${LangFileString} MUI_INNERTEXT_STARTMENU_CHECKBOX "Ne pravi prečice"
!endif

!ifdef MUI_UNCONFIRMPAGE
  ${LangFileString} MUI_UNTEXT_CONFIRM_TITLE "Uklanjanje igre $(^NameDA)"
  ${LangFileString} MUI_UNTEXT_CONFIRM_SUBTITLE "Igra $(^NameDA) biće uklonjena sa vašeg računara."
!endif

!ifdef MUI_ABORTWARNING
  ${LangFileString} MUI_TEXT_ABORTWARNING "Želite li zaista da prekinete instalaciju igre $(^Name)?"
!endif

!ifdef MUI_UNABORTWARNING
  ${LangFileString} MUI_UNTEXT_ABORTWARNING "Želite li zaista da prekinete uklanjanje igre $(^Name)?"
!endif
