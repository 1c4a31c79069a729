#pragma once

#include <QPointer>

#include <memory>

class QCoreApplication;

namespace vexlo {

class Autoplay;
class ScriptedPlay;
class Window;
struct LaunchOptions;

// The hidden options of a windowed run, which make the real program measurable and testable:
// --exit-after-first-frame prints "first-frame" once the window has painted and quits;
// --autoplay N plays by itself (Autoplay); --play N deals N statements (ScriptedPlay).
class TestDrivers
{
public:
    // Before anything can paint: watches for the first frame when that is asked for.
    TestDrivers(QCoreApplication &app, const LaunchOptions &options);
    ~TestDrivers();
    TestDrivers(const TestDrivers &) = delete;
    TestDrivers &operator=(const TestDrivers &) = delete;

    // Once the window is shown: the autoplay or the scripted play asked for.
    void start(Window *window);
    // Once the event loop has returned, before the window goes. Later calls do nothing.
    void stop();

private:
    QPointer<QCoreApplication> app;
    int autoplayActions = 0;
    int playStatements = -1;
    std::unique_ptr<QObject> firstFrameProbe;
    std::unique_ptr<Autoplay> autoplay;
    std::unique_ptr<ScriptedPlay> scriptedPlay;
};

} // namespace vexlo
