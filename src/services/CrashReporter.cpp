/*
 * Writes a short crash record to a file in the data directory when the process dies of a fatal
 * signal or an uncaught exception, then lets it die as it would have. install fills two fixed
 * buffers ahead of time: the file path, and a header naming the version and pid. It also warms up
 * backtrace and registers the handlers. onFatalSignal and onTerminate then only pass a reason to
 * writeCrashLog, which appends the header, time, reason and a stack trace. A crash before install
 * runs leaves no record.
 */
#include "services/CrashReporter.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <cstring>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace vexlo {
namespace {

// Everything the handler needs is prepared beforehand: a signal handler may only call
// async-signal-safe functions, so no allocation and no Qt in there.
char crashPath[4096];
char header[256];

// Loops because write may take fewer bytes than asked. A zero or negative result ends the loop and
// silently drops the rest of the text.
void writeAll(int fd, const char *text)
{
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(fd, text, left);
        if (n <= 0)
            return;
        text += n;
        left -= size_t(n);
    }
}

// Formats a signed long in decimal without printf, filling the buffer from its end. Example: -42
// gives v = 42, then '2', then '4', then '-', and "-42" is written. The negation goes through
// unsigned, so the most negative long does not overflow.
void writeNumber(int fd, long value)
{
    char digits[24];
    int i = sizeof digits - 1;
    digits[i] = '\0';
    const bool negative = value < 0;
    unsigned long v = negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        digits[--i] = char('0' + v % 10);
        v /= 10;
    } while (v != 0 && i > 1);
    if (negative)
        digits[--i] = '-';
    writeAll(fd, digits + i);
}

void writeCrashLog(const char *reason, int signalNumber)
{
    // The file is opened for each record and not kept open. O_APPEND puts a later crash's record
    // after earlier ones, and 0600 makes a new file readable by its owner only.
    const int fd = ::open(crashPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    writeAll(fd, header);
    writeAll(fd, "time ");
    writeNumber(fd, long(::time(nullptr)));
    writeAll(fd, ": ");
    writeAll(fd, reason);
    // Zero marks an exception, so no signal number is written.
    if (signalNumber > 0) {
        writeAll(fd, " (signal ");
        writeNumber(fd, signalNumber);
        writeAll(fd, ")");
    }
    writeAll(fd, "\n");
    void *frames[48];
    // Up to 48 frames are taken. backtrace_symbols_fd writes them straight to the descriptor
    // instead of building strings in memory.
    const int count = ::backtrace(frames, 48);
    ::backtrace_symbols_fd(frames, count, fd);
    writeAll(fd, "\n");
    ::close(fd);
}

void onFatalSignal(int signalNumber)
{
    const char *name = signalNumber == SIGSEGV   ? "segmentation fault"
                       : signalNumber == SIGABRT ? "abort"
                       : signalNumber == SIGBUS  ? "bus error"
                       : signalNumber == SIGFPE  ? "arithmetic fault"
                       : signalNumber == SIGILL  ? "illegal instruction"
                                                 : "fatal signal";
    writeCrashLog(name, signalNumber);
    // Die of the same signal, with its default action, as if nothing had caught it.
    std::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

// Installed as the terminate handler. A pending exception is rethrown to read it: a std::exception
// records its what(), and anything else falls through to the generic text. SIGABRT is reset before
// abort, so onFatalSignal does not write a second record for the same crash.
void onTerminate()
{
    const char *what = "uncaught exception";
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception &e) {
            writeCrashLog(e.what(), 0);
            std::signal(SIGABRT, SIG_DFL);
            std::abort();
        } catch (...) {
        }
    }
    writeCrashLog(what, 0);
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

} // namespace

void CrashReporter::install(const QString &dataDirectory, const QString &version)
{
    const QByteArray path = QFile::encodeName(QDir(dataDirectory).filePath(QLatin1String(fileName)));
    // Copied now because the handlers may not allocate. strncpy stops one short of the end, so the
    // zero last byte of each static buffer keeps a long path or header terminated.
    std::strncpy(crashPath, path.constData(), sizeof crashPath - 1);
    const QByteArray text = "Vexlo " + version.toUtf8() + " crashed, pid "
                            + QByteArray::number(::getpid()) + ", ";
    std::strncpy(header, text.constData(), sizeof header - 1);
    // backtrace() loads its unwinder on first use, which may allocate: do it now.
    void *warmUp[1];
    ::backtrace(warmUp, 1);
    // SIGABRT is included, so an abort raised anywhere else is recorded too.
    for (int s : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
        std::signal(s, onFatalSignal);
    std::set_terminate(onTerminate);
}

} // namespace vexlo
