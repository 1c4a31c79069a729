#pragma once

#include "ViewController.h"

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

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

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
};

} // namespace vexlo
