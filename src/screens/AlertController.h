#pragma once

#include "screens/ViewController.h"

#include <QList>
#include <QString>

#include <functional>

class QLabel;

namespace vexlo {

class Button;
class View;

// The platform's alert: a title, a message and a row of actions on a card over a dimmed
// screen, presented over the full screen with a cross-dissolve. Tapping an action dismisses
// the alert and then runs the action's handler. Children: "alertCard", "alertTitleLabel",
// "alertMessageLabel" and one button per action, "alertAction0", "alertAction1", ...
//
// Two actions sit side by side when both titles fit in half the card, as on the phone;
// otherwise they are stacked, each title shrinking as far as it must to show whole.
//
// From the keyboard, as a desktop dialog: the alert takes the focus once it has appeared
// (see ViewController::present), Tab moves between its actions and shades the one it is on,
// Space presses that one, Return presses it too or, with none, chooses the emphasised action
// (the one drawn bold, else the last), and Escape chooses the first action that is not
// emphasised (or the only one). A question where neither answer may be given by a stray key
// turns Return's choice off (`setReturnChoosesWithoutFocus(false)`).
class AlertController : public ViewController
{
    Q_OBJECT

public:
    enum class Style
    {
        Alert,
        ActionSheet
    };
    struct Action
    {
        enum class Style
        {
            Default,
            Cancel,
            Destructive
        };
        QString title;
        Style style = Style::Default;
        std::function<void()> handler;
    };

    AlertController(const QString &title, const QString &message, Style style = Style::Alert,
                    QWidget *parent = nullptr);

    void addAction(const Action &action);
    const QList<Action> &actions() const { return actionList; }
    const QString &title() const { return alertTitle; }
    const QString &message() const { return alertMessage; }
    Style preferredStyle() const { return style; }

    // What a tap on the action's button does: dismiss, then run the handler.
    void triggerAction(int index);
    // The actions Return and Escape choose; -1 when there is none.
    int returnActionIndex() const;
    int escapeActionIndex() const;
    void setReturnChoosesWithoutFocus(bool on) { returnWithoutFocus = on; }
    // Whether the actions are side by side (two short titles) rather than stacked.
    bool actionsSideBySide() const;

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString alertTitle;
    QString alertMessage;
    Style style;
    QList<Action> actionList;
    View *card = nullptr;
    QLabel *titleLabel = nullptr;
    QLabel *messageLabel = nullptr;
    QList<Button *> buttons;
    QList<QWidget *> separators;
    bool returnWithoutFocus = true;
};

} // namespace vexlo
