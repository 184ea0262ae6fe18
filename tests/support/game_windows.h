// tests/support/game_windows.h: the game's random source and its two windows, put together
// as start-up puts them, and the look-up of their controls, for widget tests and benchmarks.
#pragma once

#include <QComboBox>
#include <QTest>
#include <memory>
#include <utility>
#include <vector>

#include "platform/image.h"
#include "platform/label.h"
#include "platform/random.h"
#include "platform/timer.h"
#include "tests/support/random_sources.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

namespace test_support {

// Seeded or scripted; counts its draws and how often start-up seeds it (which
// changes nothing here, so that a test's games are the same on every run).
class GameRandom final : public platform::SeedableRandom {
public:
    explicit GameRandom(unsigned seed = 1) : source_(std::make_unique<SeededRandom>(seed)) {}
    explicit GameRandom(std::vector<int> script) : source_(std::make_unique<ScriptedRandom>(std::move(script))) {}

    void seedFromClock() override { ++seeds; }
    int below(int n) override
    {
        ++draws;
        return source_->below(n);
    }

    int seeds = 0;
    int draws = 0;

private:
    std::unique_ptr<puzzle::RandomSource> source_;
};

// A control of the main window by name, looked up as the tests and benchmarks look them up:
// the program stops at once when it is missing.
template <typename T>
T* controlOf(const TForm1& form, const QString& name)
{
    T* found = form.findChild<T*>(name, Qt::FindDirectChildrenOnly);
    if (!found)
        qFatal("no control %s", qPrintable(name));
    return found;
}

inline QComboBox* chooserOf(const TForm1& form)
{
    return controlOf<QComboBox>(form, QStringLiteral("ComboBox1"));
}

inline platform::Timer* timerOf(const TForm1& form)
{
    return controlOf<platform::Timer>(form, QStringLiteral("Timer1"));
}

// The main window with its completion dialog, and a look-up of their controls
// that stops the test at once when a control is missing.
struct GameWindows {
    explicit GameWindows(GameRandom r = GameRandom()) : random(std::move(r)), form(random), dialog(&form)
    {
        form.setCompletionDialog(&dialog);
    }
    void show()
    {
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
    }
    template <typename T>
    T* control(const QString& name) const
    {
        return controlOf<T>(form, name);
    }
    platform::Label* label(int n) const { return control<platform::Label>(QStringLiteral("Label%1").arg(n)); }
    platform::Image* tile(int n) const { return control<platform::Image>(QStringLiteral("Image%1").arg(n)); }
    platform::Timer* timer() const { return timerOf(form); }
    QComboBox* chooser() const { return chooserOf(form); }

    GameRandom random;
    TForm1 form;
    TForm2 dialog;
};

}  // namespace test_support
