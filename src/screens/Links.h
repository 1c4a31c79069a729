#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

namespace vexlo {

// Hands an address to the system (the browser, the mail program, the store), or records it
// in tests. The completion says whether the system took it.
class LinkOpener
{
public:
    virtual ~LinkOpener() = default;
    virtual void open(const QUrl &url, std::function<void(bool opened)> completion) = 0;
};

// The system's opener: the desktop's handler for the address; the application's own
// settings address shows the application's settings page.
class SystemLinkOpener final : public LinkOpener
{
public:
    void open(const QUrl &url, std::function<void(bool opened)> completion) override;
};

// Opening links, as the phone's "open URL": only well-formed http and https addresses with
// a host, and addresses of the deployment's store schemes ("storeSchemes" in the deployment
// settings), are handed over; anything else is silently not opened. A shared instance of
// the environment.
class Links
{
public:
    Links();
    static Links &shared();

    // The address of this application's page in the system settings.
    static const QString settingsAddress;

    bool canOpen(const QUrl &url) const;
    // Parses `address` strictly; true when it was handed to the opener. The completion, if
    // any, runs on the main queue with the opener's answer, or with false at once when the
    // address was refused.
    bool open(const QString &address, std::function<void(bool opened)> completion = {});
    bool open(const QUrl &url, std::function<void(bool opened)> completion = {});
    // Hands over an address built by the program itself (a mailto: link, the settings
    // address) without the filter for outside addresses.
    void openTrusted(const QUrl &url, std::function<void(bool opened)> completion = {});

    LinkOpener &opener() { return *linkOpener; }
    void setOpener(std::unique_ptr<LinkOpener> opener);
    // The opener every new environment's links start with (tests install a recorder).
    static void setDefaultOpenerFactory(std::function<std::unique_ptr<LinkOpener>()> factory);

    const QStringList &storeSchemes() const { return schemes; }

private:
    std::unique_ptr<LinkOpener> linkOpener;
    QStringList schemes;
};

} // namespace vexlo
