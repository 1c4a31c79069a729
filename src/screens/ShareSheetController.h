#pragma once

#include "screens/ViewController.h"

#include <QUrl>

namespace vexlo {

class Button;

// The system share sheet for a text and a link: copy both to the clipboard, or write them
// into a new e-mail. It slides up over the screen that presents it and goes away after a
// choice. Children: "shareSheetCard", "copyButton", "mailButton", "cancelButton". Escape
// cancels.
class ShareSheetController : public ViewController
{
    Q_OBJECT

public:
    ShareSheetController(const QString &text, const QUrl &link, QWidget *parent = nullptr);

    const QString &text() const { return sharedText; }
    const QUrl &link() const { return sharedLink; }
    // The items as one text, the link on a line of its own.
    QString combinedText() const;
    // The e-mail the mail choice opens: no recipient, the items as its body.
    QUrl mailAddress() const;

    void copyToClipboard();
    void sendByMail();

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString sharedText;
    QUrl sharedLink;
    View *card = nullptr;
    QWidget *preview = nullptr;
    QList<Button *> buttons;
};

} // namespace vexlo
