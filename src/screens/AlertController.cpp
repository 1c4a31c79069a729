/*
 * Builds and drives the alert card over a dimmed, full-screen backdrop. Actions collect in
 * actionList; once the view loads, viewDidLoad re-adds them through addAction, so each gets a
 * button and a separator at the same index as its action. viewDidLayoutSubviews stacks title,
 * message and buttons, applies the button colours and fonts, sizes the card to fit and centres it.
 * Taps, Return and Escape all end in triggerAction, which hands the action's handler to dismiss,
 * and eventFilter shades whichever button has the keyboard focus.
 */
#include "screens/AlertController.h"

#include "views/Button.h"
#include "views/SystemFont.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>

namespace vexlo {
namespace {

constexpr int cardWidth = 270;
constexpr int actionHeight = 44;
constexpr int textMargin = 16;
const QColor systemBlue(0x00, 0x7A, 0xFF);
const QColor systemRed(0xFF, 0x3B, 0x30);
const QColor separatorColor(0x3C, 0x3C, 0x43, 0x4A);
const QColor focusShade(0xE5, 0xE5, 0xEA);
// Room a title keeps on each side of its button.
constexpr double titleMargin = 8.0;
constexpr double smallestTitleScale = 0.6;

QFont actionFont(const AlertController::Action &action)
{
    // Used both to draw a title and to measure it in actionsSideBySide, so the fit test uses the
    // font the title is shown in.
    return systemFont(17, action.style == AlertController::Action::Style::Cancel ? QFont::Bold
                                                                                 : QFont::Normal);
}

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text, const QFont &font)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(font);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Plain text keeps a title or message from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

AlertController::AlertController(const QString &title, const QString &message, Style preferred,
                                 QWidget *parent)
    : ViewController(parent), alertTitle(title), alertMessage(message), style(preferred)
{
    setObjectName(QStringLiteral("alertController"));
    setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
    setModalTransitionStyle(ModalTransitionStyle::CrossDissolve);
    setBackgroundColor(QColor(0, 0, 0, 0x66));
    setFocusPolicy(Qt::StrongFocus);
    // With no title the message becomes the accessible name and the description is left empty, so
    // it is not read twice.
    setAccessibleName(title.isEmpty() ? message : title);
    setAccessibleDescription(title.isEmpty() ? QString() : message);
}

void AlertController::addAction(const Action &action)
{
    actionList.append(action);
    // Before the view loads the action is only stored; viewDidLoad builds its button later.
    if (!isViewLoaded())
        return;
    // Actions added after the alert was built get their buttons at once.
    const int index = int(actionList.size()) - 1;
    auto *button = new Button(card);
    button->setObjectName(QStringLiteral("alertAction%1").arg(index));
    button->setTitle(action.title, Button::State::Normal);
    button->setAccessibleName(action.title);
    button->setFocusPolicy(Qt::TabFocus);
    button->setTitleMinimumScaleFactor(smallestTitleScale);
    button->installEventFilter(this);
    connect(button, &Button::clicked, this, [this, index] { triggerAction(index); });
    buttons.append(button);
    auto *line = new QWidget(card);
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, separatorColor);
    line->setPalette(p);
    separators.append(line);
    button->show();
    line->show();
    setNeedsLayout();
}

void AlertController::viewDidLoad()
{
    forceLightAppearance();
    card = new View(this);
    card->setObjectName(QStringLiteral("alertCard"));
    card->setBackgroundColor(QColor(0xF9, 0xF9, 0xF9));
    card->setCornerRadius(14);
    titleLabel =
        makeLabel(card, QStringLiteral("alertTitleLabel"), alertTitle, systemFont(17, QFont::Bold));
    messageLabel =
        makeLabel(card, QStringLiteral("alertMessageLabel"), alertMessage, systemFont(13));
    titleLabel->setVisible(!alertTitle.isEmpty());
    messageLabel->setVisible(!alertMessage.isEmpty());
    // A copy is walked because addAction appends to actionList; clearing first makes the rebuilt
    // list hold each action once, in its first order. Buttons are made only because isViewLoaded()
    // is already true here.
    const QList<Action> pending = actionList;
    actionList.clear();
    for (const Action &action : pending)
        addAction(action);
}

void AlertController::viewDidLayoutSubviews()
{
    if (!card)
        return;
    const int textWidth = cardWidth - 2 * textMargin;
    // Example: a 22 px title and a 32 px message put the title at y 20 and the message at 46, and
    // the buttons start at 78 + 20 = 98; two side-by-side buttons then give a card 142 tall, three
    // stacked ones 230.
    int y = 20;
    if (!alertTitle.isEmpty()) {
        const int h = titleLabel->heightForWidth(textWidth);
        titleLabel->setGeometry(textMargin, y, textWidth, h);
        y += h + 4;
    }
    if (!alertMessage.isEmpty()) {
        const int h = messageLabel->heightForWidth(textWidth);
        messageLabel->setGeometry(textMargin, y, textWidth, h);
        y += h;
    }
    y += 20;
    const bool sideBySide = actionsSideBySide();
    for (int i = 0; i < buttons.size(); ++i) {
        const Action &action = actionList.at(i);
        Button *button = buttons.at(i);
        const QColor color = action.style == Action::Style::Destructive ? systemRed : systemBlue;
        button->setTitleColor(color, Button::State::Normal);
        button->setTitleColor(color.lighter(130), Button::State::Highlighted);
        button->setTitleFont(actionFont(action));
        if (sideBySide) {
            const int half = cardWidth / 2;
            button->setGeometry(i * half, y, half, actionHeight);
            // Side by side, the first separator is a full-width hairline above both buttons and
            // the second a 1 px vertical line at x 135 between them; stacked, each button gets a
            // hairline on its top.
            separators.at(i)->setGeometry(i == 0 ? 0 : half, y, i == 0 ? cardWidth : 1,
                                          i == 0 ? 1 : actionHeight);
        } else {
            button->setGeometry(0, y + i * actionHeight, cardWidth, actionHeight);
            separators.at(i)->setGeometry(0, y + i * actionHeight, cardWidth, 1);
        }
    }
    const int rows = sideBySide ? 1 : int(buttons.size());
    const int height = y + rows * actionHeight;
    card->setGeometry((width() - cardWidth) / 2, (this->height() - height) / 2, cardWidth, height);
}

bool AlertController::actionsSideBySide() const
{
    // Only exactly two actions can sit side by side; each title must measure no more than 270 / 2
    // − 16 = 119 px in its own font.
    if (actionList.size() != 2)
        return false;
    const double room = cardWidth / 2.0 - 2 * titleMargin;
    for (const Action &action : actionList)
        if (QFontMetricsF(actionFont(action)).horizontalAdvance(action.title) > room)
            return false;
    return true;
}

bool AlertController::eventFilter(QObject *watched, QEvent *event)
{
    // The action the keyboard is on is shaded, as the phone shades the one under a finger.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        if (auto *button = qobject_cast<Button *>(watched); button && buttons.contains(button))
            button->setBackgroundColor(event->type() == QEvent::FocusIn ? focusShade
                                                                        : QColor(Qt::transparent));
    // The base filter still runs, so the button receives its focus events as usual.
    return ViewController::eventFilter(watched, event);
}

int AlertController::returnActionIndex() const
{
    // The first Cancel action wins; without one, the last action; with no actions, −1.
    for (int i = 0; i < actionList.size(); ++i)
        if (actionList.at(i).style == Action::Style::Cancel)
            return i;
    return int(actionList.size()) - 1;
}

int AlertController::escapeActionIndex() const
{
    // A single action is chosen even if it is Cancel; otherwise the first non-Cancel action, and
    // −1 when every action is Cancel or there is none.
    if (actionList.size() == 1)
        return 0;
    for (int i = 0; i < actionList.size(); ++i)
        if (actionList.at(i).style != Action::Style::Cancel)
            return i;
    return -1;
}

void AlertController::keyPressEvent(QKeyEvent *event)
{
    // Only while the alert is fully on screen, as taps are.
    if (!isAppeared()) {
        // Keys arriving before the alert has appeared are swallowed, so none reaches the screen
        // underneath.
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // A null focus widget or one that is not an action button gives −1; with
        // returnWithoutFocus off, Return then does nothing but is still accepted.
        const int focused = int(buttons.indexOf(qobject_cast<Button *>(window()->focusWidget())));
        if (focused >= 0)
            triggerAction(focused);
        else if (returnWithoutFocus)
            triggerAction(returnActionIndex());
        event->accept();
        return;
    }
    case Qt::Key_Escape:
    case Qt::Key_Back:
        triggerAction(escapeActionIndex());
        event->accept();
        return;
    default:
        ViewController::keyPressEvent(event);
    }
}

void AlertController::triggerAction(int index)
{
    // Out-of-range indices, including the −1 from the two index helpers, are ignored.
    if (index < 0 || index >= actionList.size())
        return;
    // The handler is copied out of actionList before dismiss gets it.
    std::function<void()> handler = actionList.at(index).handler;
    dismiss(true, std::move(handler));
}

} // namespace vexlo
