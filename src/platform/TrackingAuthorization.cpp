/*
 * Keeps the player's answer to the tracking question in a stored file of answers, and asks the
 * question one request at a time through a prompt function, which is the system dialog by default.
 * requestTrackingAuthorization answers from storage when a decision exists. Otherwise it opens the
 * prompt, saves the choice and reports what storage then reads back. Each completion runs later,
 * through the scheduler.
 */
#include "TrackingAuthorization.h"

#include "Environment.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>

namespace vexlo {
namespace {
const QString kKey = QStringLiteral("trackingAuthorizationStatus");
}

TrackingAuthorization::TrackingAuthorization()
    : answers(QDir(Environment::current().dataDirectory()).filePath(QLatin1String(fileName))),
      scheduler(Environment::current().scheduler()), ask(systemDialog())
{
}

TrackingAuthorization::~TrackingAuthorization() = default;

TrackingAuthorization::Status TrackingAuthorization::trackingAuthorizationStatus() const
{
    const QVariant v = answers.object(kKey);
    // Anything not stored as a 64-bit integer, or a number outside 0 to Authorized, reads as
    // NotDetermined, so an unreadable entry leads to the question being asked again.
    if (v.typeId() != QMetaType::LongLong)
        return Status::NotDetermined;
    const qint64 n = v.toLongLong();
    return n >= 0 && n <= qint64(Status::Authorized) ? Status(n) : Status::NotDetermined;
}

void TrackingAuthorization::setStatus(Status status)
{
    answers.setInteger(kKey, qint64(status));
}

void TrackingAuthorization::requestTrackingAuthorization(std::function<void(Status)> completion)
{
    std::weak_ptr<int> alive = lifetime;
    const Status status = trackingAuthorizationStatus();
    // With no prompt function and no stored decision, NotDetermined is reported without asking.
    if (status != Status::NotDetermined || !ask) {
        scheduler.async([status, completion] { completion(status); });
        return;
    }
    if (asking)
        return; // one question at a time; the open dialog answers the first request
    asking = true;
    ask([this, alive, completion](bool allowed) {
        // The weak copy of lifetime drops the answer if this object was destroyed while the dialog
        // was open.
        if (alive.expired())
            return;
        asking = false;
        setStatus(allowed ? Status::Authorized : Status::Denied);
        // Read back from storage so that the completion sees exactly what later status queries
        // return.
        const Status answer = trackingAuthorizationStatus();
        scheduler.async([answer, completion] { completion(answer); });
    });
}

TrackingAuthorization::Prompt TrackingAuthorization::systemDialog()
{
    return [](std::function<void(bool)> answer) {
        auto *box = new QMessageBox(QApplication::activeWindow());
        box->setObjectName(QStringLiteral("trackingDialog"));
        // WA_DeleteOnClose deletes the box once it closes, so each question builds a fresh one.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setIcon(QMessageBox::NoIcon);
        box->setText(QStringLiteral("Allow \u201CVexlo\u201D to track your activity across other "
                                    "companies\u2019 apps and websites?"));
        box->setInformativeText(QStringLiteral("Your answer decides whether usage statistics are collected."));
        QPushButton *deny = box->addButton(QStringLiteral("Ask App Not to Track"), QMessageBox::RejectRole);
        QPushButton *allow = box->addButton(QStringLiteral("Allow"), QMessageBox::AcceptRole);
        deny->setObjectName(QStringLiteral("denyButton"));
        allow->setObjectName(QStringLiteral("allowButton"));
        // Closed without a choice (the program quitting under it), the question stays open.
        QObject::connect(box, &QMessageBox::finished, box, [box, allow, answer](int) {
            if (box->clickedButton())
                answer(box->clickedButton() == allow);
        });
        box->open();
    };
}

} // namespace vexlo
