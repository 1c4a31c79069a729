/*
 * Builds a modal share sheet for one text and one link. `combinedText` joins the two, and that
 * joined text feeds the preview label, the clipboard and the body of a mailto URL. `viewDidLoad`
 * builds a rounded card with the preview and three buttons (copy, mail, cancel). Each button, and
 * Escape or Back, dismisses the sheet with animation. `viewDidLayoutSubviews` stacks the preview
 * and the buttons from the top of the card and pins the card near the bottom of the controller.
 */
#include "screens/ShareSheetController.h"

#include "screens/Links.h"
#include "screens/SystemTexts.h"
#include "views/Button.h"
#include "views/SystemFont.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>

namespace vexlo {
namespace {

// The same gap serves three places: between the card and the screen edges, between the card and
// its buttons, and between the rows.
constexpr int margin = 8;
constexpr int rowHeight = 56;
const QColor systemBlue(0x00, 0x7A, 0xFF);

} // namespace

ShareSheetController::ShareSheetController(const QString &text, const QUrl &link, QWidget *parent)
    : ViewController(parent), sharedText(text), sharedLink(link)
{
    setObjectName(QStringLiteral("shareSheetController"));
    setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
    setModalTransitionStyle(ModalTransitionStyle::CoverVertical);
    setBackgroundColor(QColor(0, 0, 0, 0x40));
    setFocusPolicy(Qt::StrongFocus);
}

QString ShareSheetController::combinedText() const
{
    // An empty URL gives an empty string here, and then only the text is shared.
    const QString link = sharedLink.toString(QUrl::FullyEncoded);
    if (link.isEmpty())
        return sharedText;
    // For example, text "Hi" with a link gives "Hi", a line break, then the link; with both empty
    // the result is empty.
    return sharedText.isEmpty() ? link : sharedText + u'\n' + link;
}

QUrl ShareSheetController::mailAddress() const
{
    // Every character that could end the body early ('&', '#', '+') is percent-encoded.
    QUrl url(QStringLiteral("mailto:"));
    // `toPercentEncoding` escapes everything except unreserved characters, so the line break
    // becomes %0A. StrictMode keeps the query exactly as already encoded.
    url.setQuery(QStringLiteral("body=") +
                     QString::fromLatin1(QUrl::toPercentEncoding(combinedText())),
                 QUrl::StrictMode);
    return url;
}

void ShareSheetController::copyToClipboard()
{
    QGuiApplication::clipboard()->setText(combinedText());
    dismiss(true);
}

void ShareSheetController::sendByMail()
{
    Links::shared().openTrusted(mailAddress());
    dismiss(true);
}

void ShareSheetController::viewDidLoad()
{
    forceLightAppearance();
    // The card exists only after this runs, which is why the layout method returns early while
    // `card` is null.
    card = new View(this);
    card->setObjectName(QStringLiteral("shareSheetCard"));
    card->setBackgroundColor(QColor(0xF2, 0xF2, 0xF7));
    card->setCornerRadius(14);

    auto *label = new QLabel(combinedText(), card);
    label->setObjectName(QStringLiteral("shareSheetPreview"));
    label->setFont(systemFont(13));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // `preview` is stored as a plain QWidget, and the layout casts it back to QLabel, so it must
    // stay this label.
    preview = label;

    // The order here matters. The connections below address the buttons by index 0, 1 and 2, and
    // the layout treats the last button as Cancel.
    const std::pair<const char *, SystemTexts::Key> choices[] = {
        {"copyButton", SystemTexts::Key::Copy},
        {"mailButton", SystemTexts::Key::Mail},
        {"cancelButton", SystemTexts::Key::Cancel}};
    for (const auto &[name, key] : choices) {
        auto *button = new Button(card);
        button->setObjectName(QString::fromLatin1(name));
        button->setTitle(SystemTexts::text(key), Button::State::Normal);
        button->setTitleColor(systemBlue, Button::State::Normal);
        button->setTitleColor(systemBlue.lighter(140), Button::State::Highlighted);
        button->setTitleFont(
            systemFont(18, key == SystemTexts::Key::Cancel ? QFont::DemiBold : QFont::Normal));
        button->setBackgroundColor(Qt::white);
        button->setCornerRadius(12);
        button->setFocusPolicy(Qt::TabFocus);
        buttons.append(button);
    }
    connect(buttons.at(0), &Button::clicked, this, &ShareSheetController::copyToClipboard);
    connect(buttons.at(1), &Button::clicked, this, &ShareSheetController::sendByMail);
    connect(buttons.at(2), &Button::clicked, this, [this] { dismiss(true); });
}

void ShareSheetController::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape && event->key() != Qt::Key_Back) {
        ViewController::keyPressEvent(event);
        return;
    }
    event->accept();
    // The key is accepted, so it goes no further, even while `isAppeared` is false; in that case
    // nothing is dismissed.
    if (isAppeared())
        dismiss(true);
}

void ShareSheetController::viewDidLayoutSubviews()
{
    if (!card)
        return;
    // The card is `width() - 2 * margin` wide, and the buttons are inset by one more margin on
    // each side, which gives `width() - 4 * margin`.
    const int inner = width() - 4 * margin;
    // The preview box is the label's height at its width plus 16, capped at 120. A 40-high label
    // gives 56; a 200-high label gives 120, and the label then gets 104 and is cut off.
    const int previewHeight =
        std::min(120, static_cast<QLabel *>(preview)->heightForWidth(inner - 16) + 16);
    int y = margin;
    // These coordinates are in the card. The preview starts 8 to the right of the buttons and ends
    // level with them, and sits 8 below the top of its box.
    preview->setGeometry(2 * margin, y + 8, inner - 16, previewHeight - 16);
    y += previewHeight + margin;
    for (int i = 0; i < buttons.size(); ++i) {
        if (i == buttons.size() - 1)
            y += margin; // Cancel stands apart.
        buttons.at(i)->setGeometry(margin, y, inner, rowHeight);
        y += rowHeight + margin;
    }
    // With a 56-high preview box, y is 72 after the preview, the rows sit at 72, 136 and 208
    // (Cancel gets 8 extra), y ends at 272 and the card is 280 high.
    const int cardHeight = y + margin;
    card->setGeometry(margin, height() - cardHeight - 2 * margin, width() - 2 * margin, cardHeight);
}

} // namespace vexlo
