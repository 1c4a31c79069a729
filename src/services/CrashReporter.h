#pragma once

#include <QString>

namespace vexlo {

// Leaves a short crash log ("crash.log" in the data directory) when the program dies of a
// fatal signal or an uncaught exception, then lets it die as it would have.
class CrashReporter
{
public:
    static void install(const QString &dataDirectory, const QString &version);
    static constexpr const char *fileName = "crash.log";
};

} // namespace vexlo
