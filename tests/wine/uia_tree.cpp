// tests/wine/uia_tree.cpp: a UI Automation client, as a Windows screen reader is one: it takes each
// shown top-level window of a given title with IUIAutomation::ElementFromHandle, walks the raw tree
// under it and prints one line per element; given a name too, it invokes the first element of that
// name instead (the Invoke pattern), as a screen reader's click does.
//
// The interfaces are declared here, each up to the last method used, in the order of the
// UIAutomationClient type library: Debian 12's mingw-w64 headers have the property ids but not
// the client's interfaces. They stay out of the anonymous namespace: there GCC would know every
// class derived from them in the program, none, and optimise each call on them away.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <oleauto.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace uia {

struct Element;

struct TreeWalker : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetParentElement(Element* element, Element** parent) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFirstChildElement(Element* element, Element** first) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetLastChildElement(Element* element, Element** last) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetNextSiblingElement(Element* element, Element** next) = 0;
};

struct Element : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetFocus() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** id) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindFirst(int scope, IUnknown* condition, Element** found) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAll(int scope, IUnknown* condition, IUnknown** found) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindFirstBuildCache(int, IUnknown*, IUnknown*, Element**) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindAllBuildCache(int, IUnknown*, IUnknown*, IUnknown**) = 0;
    virtual HRESULT STDMETHODCALLTYPE BuildUpdatedCache(IUnknown* request, Element** updated) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPropertyValue(int property, VARIANT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPropertyValueEx(int property, BOOL ignoreDefault, VARIANT*) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCachedPropertyValue(int property, VARIANT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCachedPropertyValueEx(int property, BOOL ignoreDefault, VARIANT*) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPatternAs(int pattern, REFIID iid, void** object) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCachedPatternAs(int pattern, REFIID iid, void** object) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentPattern(int pattern, IUnknown** object) = 0;
};

struct Automation : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CompareElements(Element*, Element*, BOOL*) = 0;
    virtual HRESULT STDMETHODCALLTYPE CompareRuntimeIds(SAFEARRAY*, SAFEARRAY*, BOOL*) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRootElement(Element** root) = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromHandle(HWND window, Element** element) = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromPoint(POINT point, Element** element) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFocusedElement(Element** element) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRootElementBuildCache(IUnknown*, Element**) = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromHandleBuildCache(HWND, IUnknown*, Element**) = 0;
    virtual HRESULT STDMETHODCALLTYPE ElementFromPointBuildCache(POINT, IUnknown*, Element**) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFocusedElementBuildCache(IUnknown*, Element**) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateTreeWalker(IUnknown* condition, TreeWalker** walker) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ControlViewWalker(TreeWalker** walker) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ContentViewWalker(TreeWalker** walker) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RawViewWalker(TreeWalker** walker) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RawViewCondition(IUnknown** condition) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ControlViewCondition(IUnknown** condition) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ContentViewCondition(IUnknown** condition) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateCacheRequest(IUnknown** request) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateTrueCondition(IUnknown** condition) = 0;
};

struct InvokePattern : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke() = 0;
};

}  // namespace uia

namespace {

using uia::Automation;
using uia::Element;
using uia::InvokePattern;
using uia::TreeWalker;

constexpr GUID kAutomationClass = {0xff48dba4, 0x60ef, 0x4201, {0xaa, 0x87, 0x54, 0x10, 0x3e, 0xef, 0x59, 0x4e}};
constexpr GUID kAutomationInterface = {0x30cbe57d, 0xd9d0, 0x452a, {0xab, 0x13, 0x7a, 0xc5, 0xac, 0x48, 0x25, 0xee}};
constexpr GUID kInvokeInterface = {0xfb377fbe, 0x8ea6, 0x46d5, {0x9c, 0x73, 0x64, 0x99, 0x64, 0x2d, 0x30, 0x59}};
constexpr int kInvokePattern = 10000;

// The properties printed for each element, by the names the test reads them under.
struct Property {
    int id;
    const char* name;
};
constexpr Property kProperties[] = {
    {30003, "type"},      {30005, "name"},      {30159, "description"}, {30011, "id"},    {30010, "enabled"},
    {30022, "offscreen"}, {30009, "focusable"}, {30008, "focused"},     {30045, "value"}, {30001, "rect"},
};

// Each exit code but 0 says what stopped the client, for the test to tell apart; the line it
// prints says how, with the HRESULT.
enum Exit { kUsage = 2, kNoWindow = 3, kNoAutomation = 4, kNoTree = 5, kNotFound = 6, kNoPattern = 7, kNotInvoked = 8 };

template <typename T>
struct Ref {
    T* p = nullptr;
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref()
    {
        if (p)
            p->Release();
    }
    T** out() { return &p; }
};

std::string hex(HRESULT result)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(result));
    return text;
}

// UTF-8 of `length` characters of `text`, or of all of it up to its end when `length` is -1.
std::string utf8(const wchar_t* text, int length)
{
    if (length < 0)
        length = static_cast<int>(wcslen(text));
    std::string out(WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), static_cast<int>(out.size()), nullptr, nullptr);
    return out;
}

// A value as one field of a line: tabs, line ends and backslashes escaped.
std::string field(const VARIANT& value)
{
    std::string text;
    switch (value.vt) {
    case VT_EMPTY: return "-";
    case VT_BOOL: return value.boolVal ? "1" : "0";
    case VT_I4: return std::to_string(value.lVal);
    case VT_BSTR: text = utf8(value.bstrVal, static_cast<int>(SysStringLen(value.bstrVal))); break;
    case VT_ARRAY | VT_R8: {
        double* numbers = nullptr;
        const LONG count = value.parray->rgsabound[0].cElements;
        if (SafeArrayAccessData(value.parray, reinterpret_cast<void**>(&numbers)) != S_OK)
            return "?";
        for (LONG i = 0; i < count; ++i) {
            if (i)
                text += ' ';
            text += std::to_string(static_cast<long>(numbers[i]));
        }
        SafeArrayUnaccessData(value.parray);
        return text;
    }
    default: return "vt" + std::to_string(value.vt);
    }
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\\': out += "\\\\"; break;
        default: out += c;
        }
    }
    return out;
}

std::wstring name(Element* element)
{
    VARIANT value;
    VariantInit(&value);
    std::wstring out;
    if (element->GetCurrentPropertyValueEx(30005, TRUE, &value) == S_OK && value.vt == VT_BSTR)
        out.assign(value.bstrVal, SysStringLen(value.bstrVal));
    VariantClear(&value);
    return out;
}

void print(Element* element, int depth)
{
    std::string line = std::to_string(depth);
    for (const Property& property : kProperties) {
        VARIANT value;
        VariantInit(&value);
        const HRESULT result = element->GetCurrentPropertyValueEx(property.id, TRUE, &value);
        line += std::string("\t") + property.name + "=";
        line += result == S_OK ? field(value) : "error:" + hex(result);
        VariantClear(&value);
    }
    line += "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
}

// Walks the tree under `element` depth first, each element printed or, when `wanted` is not
// empty, the first one of that name handed back in `found`.
void walk(TreeWalker* walker, Element* element, int depth, const std::wstring& wanted, Element** found)
{
    if (wanted.empty())
        print(element, depth);
    else if (name(element) == wanted) {
        element->AddRef();
        *found = element;
        return;
    }
    Element* child = nullptr;
    walker->GetFirstChildElement(element, &child);
    while (child && !*found) {
        walk(walker, child, depth + 1, wanted, found);
        Element* next = nullptr;
        walker->GetNextSiblingElement(child, &next);
        child->Release();
        child = next;
    }
    if (child)
        child->Release();
}

// The shown top-level windows of a title, newest first, as Windows keeps them in its z-order.
std::vector<HWND> windowsTitled(const wchar_t* title)
{
    struct Search {
        const wchar_t* title;
        std::vector<HWND> found;
    } search{title, {}};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* search = reinterpret_cast<Search*>(data);
            wchar_t text[256];
            if (IsWindowVisible(window) && GetWindowTextW(window, text, 256) && !wcscmp(text, search->title))
                search->found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

int run(const wchar_t* title, const std::wstring& wanted)
{
    // COM hands each interface back as a void*, taken as one.
    void* object = nullptr;
    HRESULT result = CoCreateInstance(kAutomationClass, nullptr, CLSCTX_INPROC_SERVER, kAutomationInterface, &object);
    Ref<Automation> automation;
    automation.p = static_cast<Automation*>(object);
    if (result != S_OK) {
        std::printf("no UI Automation client: CoCreateInstance(CUIAutomation) failed with %s\n", hex(result).c_str());
        return kNoAutomation;
    }
    // The raw view, every element, walked with the condition that every element meets: Wine
    // gives no ready-made walker (get_RawViewWalker is E_NOTIMPL in Wine 10).
    Ref<IUnknown> everything;
    Ref<TreeWalker> walker;
    result = automation.p->CreateTrueCondition(everything.out());
    if (result == S_OK)
        result = automation.p->CreateTreeWalker(everything.p, walker.out());
    if (result != S_OK || !walker.p) {
        std::printf("no tree walker: CreateTreeWalker failed with %s\n", hex(result).c_str());
        return kNoTree;
    }
    const std::vector<HWND> windows = windowsTitled(title);
    if (windows.empty()) {
        std::printf("no window titled %s\n", utf8(title, -1).c_str());
        return kNoWindow;
    }
    Ref<Element> found;
    for (const HWND window : windows) {
        Ref<Element> root;
        result = automation.p->ElementFromHandle(window, root.out());
        if (result != S_OK || !root.p) {
            std::printf("ElementFromHandle failed with %s\n", hex(result).c_str());
            return kNoTree;
        }
        walk(walker.p, root.p, 0, wanted, found.out());
        if (found.p)
            break;
    }
    if (wanted.empty())
        return 0;
    const std::string target = utf8(wanted.c_str(), -1);
    if (!found.p) {
        std::printf("no element named %s\n", target.c_str());
        return kNotFound;
    }
    object = nullptr;
    result = found.p->GetCurrentPatternAs(kInvokePattern, kInvokeInterface, &object);
    Ref<InvokePattern> invoke;
    invoke.p = static_cast<InvokePattern*>(object);
    if (result != S_OK || !invoke.p) {
        std::printf("no Invoke pattern on %s: GetCurrentPatternAs failed with %s\n", target.c_str(),
                    hex(result).c_str());
        return kNoPattern;
    }
    result = invoke.p->Invoke();
    if (result != S_OK) {
        std::printf("Invoke on %s failed with %s\n", target.c_str(), hex(result).c_str());
        return kNotInvoked;
    }
    std::printf("invoked %s\n", target.c_str());
    return 0;
}

}  // namespace

int main()
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: uia_tree TITLE [NAME TO INVOKE]\n");
        return kUsage;
    }
    // Screen readers are aware of the screen's scaling, and are given bounds in its own pixels.
    SetProcessDPIAware();
    _setmode(_fileno(stdout), _O_BINARY);
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    const int code = run(argv[1], argc == 3 ? argv[2] : L"");
    std::fflush(stdout);
    CoUninitialize();
    LocalFree(argv);
    return code;
}
