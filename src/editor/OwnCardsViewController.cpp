/*
 * Lets the player write, edit, delete and restore cards of one kind, and previews the text on the
 * game's own card. Typed text passes through textChanged and updatePreview, which draws it with a
 * CardTextView into a pixmap. saveCard hands the text to OwnCards, and reloadCards rebuilds the
 * list after each save, delete or undo and on ownCardsChangedNotification. The widgets and the
 * card, fit and draft helpers exist only after viewDidLoad. A delete keeps the removed card for
 * undoSeconds, and undoGeneration tells stale timers apart. Import and export go through two
 * process-wide hooks.
 */
#include "editor/OwnCardsViewController.h"

#include "content/CoreDataManager.h"
#include "content/OwnCardEntity.h"
#include "content/OwnCards.h"
#include "content/OwnText.h"
#include "core/Environment.h"
#include "core/Lifetime.h"
#include "core/NotificationCenter.h"
#include "game/CardTextFit.h"
#include "game/CardTextView.h"
#include "game/CardTitleLabel.h"
#include "game/GameDeck.h"
#include "game/GameViewController.h"
#include "languages/TranslateHelper.h"
#include "screens/NavigationController.h"
#include "services/AnalyticsEvents.h"
#include "services/AnalyticsHelper.h"
#include "ui/ButtonTitles.h"
#include "ui/CustomNavigationBar.h"
#include "ui/DefaultButton.h"
#include "ui/FocusRing.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "views/Button.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>

namespace vexlo {
namespace {

// Placeholders a punishment's text may hold. The preview swaps them for a fixed side and number.
const QString sideMarker = QStringLiteral("<X>");
const QString numberMarker = QStringLiteral("<A>");
// The game's colour of a switched-on 18+ switch.
const QString adultOnHex = QStringLiteral("FA3956");
const QString errorHex = QStringLiteral("D0021B");

// Layout sizes in pixels, used by CardRow and viewDidLayoutSubviews.
constexpr int margin = 16;
constexpr int gap = 8;
constexpr int rowHeight = 64;
constexpr int actionHeight = 44;
constexpr int markerHeight = 32;
constexpr int bottomBarHeight = 44;

// One function-local static shared by every instance of the screen. It stays empty until
// setSharingActions fills it.
OwnCardsViewController::SharingAction &importHook()
{
    static OwnCardsViewController::SharingAction action;
    return action;
}

OwnCardsViewController::SharingAction &exportHook()
{
    static OwnCardsViewController::SharingAction action;
    return action;
}

// The kind as it is sent with analytics events.
QString kindValue(OwnCardKind kind)
{
    return kind == OwnCardKind::Statement ? QStringLiteral("statement")
                                          : QStringLiteral("punishment");
}

// Plain text, so that card text holding markers such as <X> is shown as written instead of being
// read as markup.
QLabel *makeLabel(QWidget *parent, const QString &name, double size, const QColor &color)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFont(namedFont(FontName::museoSans700, size));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// The title keeps one colour in all four states, so pressing or disabling the pill does not
// recolour it. The corner radius is set later, once the height is known.
Button *makePill(QWidget *parent, const QString &name, const QColor &background, const QColor &text)
{
    auto *button = new Button(parent);
    button->setObjectName(name);
    button->setBackgroundColor(background);
    button->setTitleFont(namedFont(FontName::bloggerSansBold, 16));
    button->setTitleMinimumScaleFactor(0.6);
    for (const Button::State state : {Button::State::Normal, Button::State::Selected,
                                      Button::State::Highlighted, Button::State::Disabled})
        button->setTitleColor(text, state);
    button->setFocusPolicy(Qt::TabFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// One card of the list: its text, its 18+ mark and a delete button.
class CardRow : public QWidget
{
public:
    // remove is the list's delete action for this card. The row itself never touches the stored
    // card.
    CardRow(const OwnCardEntity &card, std::function<void()> remove, QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("ownCardRow"));
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(margin, 6, 8, 6);
        layout->setSpacing(gap);
        text = makeLabel(this, QStringLiteral("cardText"), 15, Qt::black);
        text->setWordWrap(true);
        // Lets presses on the text reach the widgets beneath it.
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(text, 1);
        adultMark = makeLabel(this, QStringLiteral("adultMark"), 13, Qt::white);
        adultMark->setText(localized(QStringLiteral("ownCardAdult")));
        adultMark->setAlignment(Qt::AlignCenter);
        adultMark->setFixedSize(40, 24);
        adultMark->setStyleSheet(
            QStringLiteral("background: #%1; color: white; border-radius: 12px;").arg(adultOnHex));
        adultMark->setVisible(card.isAdult());
        layout->addWidget(adultMark);
        auto *deleteButton = new Button(this);
        deleteButton->setObjectName(QStringLiteral("deleteButton"));
        deleteButton->setTitle(QStringLiteral("\u2715"), Button::State::Normal);
        deleteButton->setTitleColor(QColor(0x97, 0x97, 0x97), Button::State::Normal);
        deleteButton->setTitleFont(namedFont(FontName::bloggerSansBold, 18));
        deleteButton->setFixedSize(36, 36);
        deleteButton->setFocusPolicy(Qt::NoFocus);
        deleteButton->setAccessibleName(localized(QStringLiteral("ownCardDelete")));
        deleteButton->setCursor(Qt::PointingHandCursor);
        QObject::connect(deleteButton, &Button::clicked, this,
                         [remove = std::move(remove)] { remove(); });
        layout->addWidget(deleteButton);
        // Kept whole because the label shows a shortened form that resizeEvent rebuilds for each
        // width.
        fullText = card.text();
        setAccessibleName(fullText);
    }

protected:
    // Finds the first prefix wider than the label and breaks at its last blank. With a label that
    // fits "go to bed" but not "go to bed n", i is 11, the blank is at 9, and the row shows "go to
    // bed" over an elided "now". When the whole text fits, cut stays 0 and the text is shown on
    // one line. Newlines are turned into spaces first, so the card's own line breaks are not kept.
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // Two lines at most; a longer card ends in an ellipsis in the list.
        const QFontMetrics metrics(text->font());
        const int width = std::max(1, text->width());
        QString shown = fullText;
        shown.replace(u'\n', u' ');
        qsizetype cut = 0;
        for (qsizetype i = 1; i <= shown.size() && cut == 0; ++i)
            if (metrics.horizontalAdvance(shown.left(i)) > width) {
                // At the last blank of the line; a single long word is cut where it must be.
                const qsizetype blank = shown.left(i).lastIndexOf(u' ');
                cut = blank > 0 ? blank : i - 1;
            }
        text->setText(
            cut <= 0 ? shown
                     : shown.left(cut).trimmed() + u'\n' +
                           metrics.elidedText(shown.mid(cut).trimmed(), Qt::ElideRight, width));
    }

private:
    QLabel *text;
    QLabel *adultMark;
    QString fullText;
};

} // namespace

// Sent with the open-screen analytics event.
const QString OwnCardsViewController::screenName = QStringLiteral("OwnCards");
const QString OwnCardsViewController::ownCardsChangedNotification =
    QStringLiteral("VexloOwnCardsChangedNotif");

// Only stores the kind; the widgets are built in viewDidLoad. Strong focus lets keyPressEvent get
// Escape when no child has focus.
OwnCardsViewController::OwnCardsViewController(OwnCardKind kind, QWidget *parent)
    : DefaultViewController(parent), cardKind(kind)
{
    setObjectName(QStringLiteral("ownCardsViewController"));
    setFocusPolicy(Qt::StrongFocus);
}

OwnCardsViewController::~OwnCardsViewController()
{
    // Undoes the observer added in viewDidLoad, whose callback captures this.
    NotificationCenter::defaultCenter().removeObserver(this);
}

// Static: it changes the hooks for every screen. Button visibility is read in loadLayout, so a
// screen that has already loaded keeps its buttons, but a click checks the hook again and does
// nothing once the hook is empty.
void OwnCardsViewController::setSharingActions(SharingAction importAction,
                                               SharingAction exportAction)
{
    importHook() = std::move(importAction);
    exportHook() = std::move(exportAction);
}

// The order matters. Texts need the widgets, and card, fit and draft must exist before reloadCards
// and updatePreview, which returns early while card is null.
void OwnCardsViewController::viewDidLoad()
{
    DefaultViewController::viewDidLoad();
    setBackgroundColor(Qt::white);
    loadLayout();
    applyTexts();
    const QSizeF size = GameViewController::cardSize();
    // Sized like the game's card, so the preview wraps and fits text just as a dealt card would.
    card = std::make_unique<CardTextView>(QRectF(0.0, 0.0, size.width(), size.height()).toRect());
    fit = std::make_unique<CardTextFit>();
    draft = std::make_unique<OwnText>();
    // Reloads when the stored cards change elsewhere, for example after an import.
    NotificationCenter::defaultCenter().addObserver(this, ownCardsChangedNotification,
                                                    [this] { reloadCards(); });
    reloadCards();
    updateEditState();
    updatePreview();
    focusRing = new FocusRing(this);
    updateTabOrder();
    AnalyticsHelper::logEvent(events::openScreen, {{events::screenName, screenName}});
}

void OwnCardsViewController::loadLayout()
{
    // Only creates and wires the widgets. Their geometry is set in viewDidLayoutSubviews, and
    // their texts in applyTexts.
    navigationBar = new CustomNavigationBar(this);
    navigationBar->setObjectName(QStringLiteral("navigationBar"));
    navigationBar->setBackArrow();
    navigationBar->leftButton()->setFocusPolicy(Qt::TabFocus);
    navigationBar->leftAction = tiedTo(this, [this] { goBack(); });

    cardTextEdit = new QPlainTextEdit(this);
    cardTextEdit->setObjectName(QStringLiteral("cardTextEdit"));
    // Tab moves the focus instead of inserting a tab character into the card.
    cardTextEdit->setTabChangesFocus(true);
    cardTextEdit->setFont(namedFont(FontName::museoSans700, 16));
    cardTextEdit->setFrameShape(QFrame::NoFrame);
    cardTextEdit->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: #F3F3F3; border-radius: 10px; "
                       "padding: 6px; color: black; }"));
    // A zero width hides the scroll bar while wheel scrolling still works.
    cardTextEdit->verticalScrollBar()->setStyleSheet(QStringLiteral("QScrollBar { width: 0px; }"));
    // The filter turns Enter into save and Escape into cancel or back.
    cardTextEdit->installEventFilter(this);
    connect(cardTextEdit, &QPlainTextEdit::textChanged, this, [this] { textChanged(); });

    cardPreview = new QLabel(this);
    cardPreview->setObjectName(QStringLiteral("cardPreview"));
    cardPreview->setAlignment(Qt::AlignCenter);

    sideMarkerButton = makePill(this, QStringLiteral("sideMarkerButton"), navyColor(), Qt::white);
    numberMarkerButton =
        makePill(this, QStringLiteral("numberMarkerButton"), navyColor(), Qt::white);
    connect(sideMarkerButton, &Button::clicked, this, [this] { insertMarker(sideMarker); });
    connect(numberMarkerButton, &Button::clicked, this, [this] { insertMarker(numberMarker); });
    markerHintLabel =
        makeLabel(this, QStringLiteral("markerHintLabel"), 13, QColor(0x55, 0x55, 0x55));
    markerHintLabel->setWordWrap(true);
    // The markers only make sense in punishments, so statements never show these controls.
    const bool punishments = cardKind == OwnCardKind::Punishment;
    sideMarkerButton->setVisible(punishments);
    numberMarkerButton->setVisible(punishments);
    markerHintLabel->setVisible(punishments);

    adultSwitch = makePill(this, QStringLiteral("adultSwitch"), lightGrayColor(), Qt::black);
    adultSwitch->setCheckable(true);
    // Toggles the screen's own flag. setAdult then brings the checked state and the colours in
    // line with it.
    connect(adultSwitch, &Button::clicked, this, [this] { setAdult(!adult); });
    cancelButton = makePill(this, QStringLiteral("cancelButton"), lightGrayColor(), Qt::black);
    connect(cancelButton, &Button::clicked, this, [this] { cancelEdit(); });
    saveButton = new DefaultButton(this);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setFocusPolicy(Qt::TabFocus);
    saveButton->setTitleMinimumScaleFactor(0.6);
    connect(saveButton, &DefaultButton::clicked, this, [this] { saveCard(); });

    messageLabel = makeLabel(this, QStringLiteral("messageLabel"), 13, colorFromHex(errorHex));
    messageLabel->setWordWrap(true);

    cardsList = new QListWidget(this);
    cardsList->setObjectName(QStringLiteral("cardsList"));
    cardsList->setFrameShape(QFrame::NoFrame);
    cardsList->setFocusPolicy(Qt::TabFocus);
    cardsList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cardsList->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    cardsList->setStyleSheet(
        QStringLiteral("QListWidget { background: white; outline: none; }"
                       "QListWidget::item { border-bottom: 1px solid #E0E0E0; }"
                       "QListWidget::item:selected { background: #D6F8F2; }"));
    cardsList->installEventFilter(this);
    connect(cardsList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { editCard(cardsList->row(item)); });
    emptyLabel = makeLabel(this, QStringLiteral("emptyLabel"), 15, QColor(0x97, 0x97, 0x97));
    emptyLabel->setAlignment(Qt::AlignCenter);
    emptyLabel->setWordWrap(true);

    importButton = makePill(this, QStringLiteral("importButton"), lightGrayColor(), Qt::black);
    exportButton = makePill(this, QStringLiteral("exportButton"), lightGrayColor(), Qt::black);
    // Visibility is decided once, from the hooks as they are now.
    importButton->setVisible(bool(importHook()));
    exportButton->setVisible(bool(exportHook()));
    connect(importButton, &Button::clicked, this, [this] {
        if (importHook())
            importHook()(this, cardKind);
    });
    connect(exportButton, &Button::clicked, this, [this] {
        if (exportHook())
            exportHook()(this, cardKind);
    });

    // Hidden until a delete, and then laid over the import and export row.
    undoBar = new View(this);
    undoBar->setObjectName(QStringLiteral("undoBar"));
    undoBar->setBackgroundColor(QColor(0x33, 0x33, 0x33));
    undoBar->setCornerRadius(10.0);
    undoLabel = makeLabel(undoBar, QStringLiteral("undoLabel"), 15, Qt::white);
    undoButton = makePill(undoBar, QStringLiteral("undoButton"), Qt::transparent, turquoiseColor());
    connect(undoButton, &Button::clicked, this, [this] { undoDelete(); });
    undoBar->hide();
}

// Accessible names copy the visible titles, so screen readers say what is shown.
void OwnCardsViewController::applyTexts()
{
    const bool statements = cardKind == OwnCardKind::Statement;
    navigationBar->titleLabel()->setText(localized(statements
                                                       ? QStringLiteral("ownPackStatements")
                                                       : QStringLiteral("ownPackPunishments"))
                                             .toUpper());
    navigationBar->leftButton()->setAccessibleName(localized(QStringLiteral("back")));
    cardTextEdit->setPlaceholderText(
        localized(statements ? QStringLiteral("ownCardPlaceholderStatement")
                             : QStringLiteral("ownCardPlaceholderPunishment")));
    cardTextEdit->setAccessibleName(cardTextEdit->placeholderText());
    setTitleForAllStates(localized(QStringLiteral("ownCardSideMarker")), sideMarkerButton);
    setTitleForAllStates(localized(QStringLiteral("ownCardNumberMarker")), numberMarkerButton);
    markerHintLabel->setText(localized(QStringLiteral("ownCardMarkersHint")));
    sideMarkerButton->setAccessibleName(sideMarkerButton->title(Button::State::Normal));
    numberMarkerButton->setAccessibleName(numberMarkerButton->title(Button::State::Normal));
    cardsList->setAccessibleName(navigationBar->titleLabel()->text());
    setTitleForAllStates(localized(QStringLiteral("ownCardAdult")), adultSwitch);
    adultSwitch->setAccessibleName(localized(QStringLiteral("ownCardAdult")));
    setTitleForAllStates(localized(QStringLiteral("ownCardCancel")).toUpper(), cancelButton);
    emptyLabel->setText(localized(QStringLiteral("ownCardsEmptyList")));
    setTitleForAllStates(localized(QStringLiteral("ownCardImport")).toUpper(), importButton);
    setTitleForAllStates(localized(QStringLiteral("ownCardExport")).toUpper(), exportButton);
    undoLabel->setText(localized(QStringLiteral("ownCardDeleted")));
    setTitleForAllStates(localized(QStringLiteral("ownCardUndo")).toUpper(), undoButton);
}

void OwnCardsViewController::viewDidAppear(bool animated)
{
    DefaultViewController::viewDidAppear(animated);
    QWidget *focus = window() ? window()->focusWidget() : nullptr;
    // Focuses the field unless focus already sits inside this screen, for example when coming back
    // from a pushed screen.
    if (!focus || !isAncestorOf(focus))
        cardTextEdit->setFocus(Qt::OtherFocusReason);
}

void OwnCardsViewController::viewDidLayoutSubviews()
{
    navigationBar->updateBarHeight();
    navigationBar->addShadow();
    const int w = width(), h = height();
    const int bar = navigationBar->barHeight();
    navigationBar->setGeometry(0, 0, w, bar);

    // The card as the game shows it, a third of the screen wide, beside the field.
    const QSizeF cardSize = GameViewController::cardSize();
    // With a width of 390, previewWidth is 132 and the text field gets 390 - 48 - 132 = 210, both
    // at the card's aspect height.
    const int previewWidth = std::max(60, int(w * 0.34));
    const int previewHeight = int(previewWidth * cardSize.height() / cardSize.width());
    int y = bar + margin;
    cardPreview->setGeometry(w - margin - previewWidth, y, previewWidth, previewHeight);
    cardTextEdit->setGeometry(margin, y, w - 3 * margin - previewWidth, previewHeight);
    y += previewHeight + gap;

    if (cardKind == OwnCardKind::Punishment) {
        // With a width of 390, each marker pill is (390 - 32 - 8) / 2 = 175 wide.
        const int half = (w - 2 * margin - gap) / 2;
        sideMarkerButton->setGeometry(margin, y, half, markerHeight);
        numberMarkerButton->setGeometry(margin + half + gap, y, half, markerHeight);
        y += markerHeight + 4;
        const int hintHeight = markerHintLabel->heightForWidth(w - 2 * margin);
        markerHintLabel->setGeometry(margin, y, w - 2 * margin, std::max(18, hintHeight));
        y += std::max(18, hintHeight) + gap;
    }

    const int adultWidth = 72;
    // With a width of 390, saveWidth is min(160, (390 - 32 - 72 - 16) / 2) = 135, so cancel starts
    // at 390 - 16 - 270 - 8 = 96, right of the adult switch that ends at 88.
    const int saveWidth = std::min(160, (w - 2 * margin - adultWidth - 2 * gap) / 2);
    adultSwitch->setGeometry(margin, y, adultWidth, actionHeight);
    saveButton->setGeometry(w - margin - saveWidth, y, saveWidth, actionHeight);
    cancelButton->setGeometry(w - margin - 2 * saveWidth - gap, y, saveWidth, actionHeight);
    y += actionHeight + 4;
    const int messageHeight = std::max(messageLabel->heightForWidth(w - 2 * margin), 34);
    messageLabel->setGeometry(margin, y, w - 2 * margin, messageHeight);
    y += messageHeight;

    const bool sharing = importButton->isVisibleTo(this) || exportButton->isVisibleTo(this);
    // Room for the import and export row is kept only when at least one of those buttons is shown.
    const int bottom = h - margin - (sharing ? bottomBarHeight + gap : 0);
    cardsList->setGeometry(0, y, w, std::max(0, bottom - y));
    emptyLabel->setGeometry(margin, y, w - 2 * margin, std::max(0, std::min(80, bottom - y)));
    const int half = (w - 2 * margin - gap) / 2;
    if (importButton->isVisibleTo(this) && exportButton->isVisibleTo(this)) {
        importButton->setGeometry(margin, h - margin - bottomBarHeight, half, bottomBarHeight);
        exportButton->setGeometry(margin + half + gap, h - margin - bottomBarHeight, half,
                                  bottomBarHeight);
    } else {
        // With one button shown it spans the full width. The hidden one gets the same frame but is
        // not drawn.
        for (Button *button : {importButton.data(), exportButton.data()})
            button->setGeometry(margin, h - margin - bottomBarHeight, w - 2 * margin,
                                bottomBarHeight);
    }
    undoBar->setGeometry(margin, h - margin - bottomBarHeight, w - 2 * margin, bottomBarHeight);
    undoLabel->setGeometry(12, 0, undoBar->width() - 12 - 120, bottomBarHeight);
    undoButton->setGeometry(undoBar->width() - 120, 0, 120, bottomBarHeight);
    // Half the height as radius makes each pill a capsule.
    for (Button *pill : {sideMarkerButton.data(), numberMarkerButton.data(), adultSwitch.data(),
                         cancelButton.data(), importButton.data(), exportButton.data()})
        pill->setCornerRadius(pill->height() / 2.0);
    // Raised so the undo bar covers the import and export row and nothing is drawn over the
    // navigation bar.
    undoBar->raise();
    navigationBar->raise();
    // The preview is drawn at its new size.
    updatePreview();
}

// MARK: - Writing

QString OwnCardsViewController::writtenText() const
{
    return cardTextEdit->toPlainText();
}

void OwnCardsViewController::textChanged()
{
    // A text too long for the card says so as it is written; a blank one only when saved.
    const QString text = cleanCardText(writtenText());
    // The blank case is left to saveCard, so an empty field shows no error while the player starts
    // typing.
    const bool tooLong = !isBlankCardText(text) &&
                         (text.size() > CardFile::maxTextLength || !fit->fits(cardKind, text));
    showMessage(tooLong ? localized(QStringLiteral("ownCardTooLong")) : QString());
    updatePreview();
}

void OwnCardsViewController::updatePreview()
{
    // Returns until the widgets are built and laid out.
    if (!card || !cardPreview || cardPreview->width() <= 0)
        return;
    // The written text on the real card; a punishment as it could be dealt, a statement as
    // written.
    draft->setText(cleanCardText(writtenText()));
    card->configureText(draft.get(), card->width());
    // A punishment shows its markers as one deal would put them in; the same every time,
    // so that the card does not flicker as the player types.
    if (cardKind == OwnCardKind::Punishment) {
        QString shown = draft->text();
        // The fixed side word and the fixed number 3 keep the preview the same on every keystroke.
        shown.replace(sideMarker, localized(QStringLiteral("onLeft")).toLower());
        shown.replace(numberMarker, QStringLiteral("3"));
        card->titleLabel->setText(shown);
    }
    card->setNeedsLayout();
    card->layoutIfNeeded();
    // Sharp on a screen of any density, and in pictures taken at twice the size.
    const qreal ratio = std::max<qreal>(2.0, devicePixelRatioF());
    QPixmap picture(card->size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    card->render(&picture);
    const QSize target = cardPreview->size();
    QPixmap scaled = picture.scaled(target * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    // Framed like the card on the table: a thin grey edge on the white.
    QPixmap framed(target * ratio);
    framed.setDevicePixelRatio(ratio);
    framed.fill(Qt::transparent);
    QPainter painter(&framed);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF shownSize = QSizeF(scaled.size()) / ratio;
    const QRectF where((target.width() - shownSize.width()) / 2.0,
                       (target.height() - shownSize.height()) / 2.0, shownSize.width(),
                       shownSize.height());
    painter.setPen(QPen(QColor(0xDD, 0xDD, 0xDD), 1.0));
    painter.setBrush(Qt::white);
    // Inset by half a pixel so the 1-pixel pen lands on whole pixels and is not clipped at the
    // edges.
    painter.drawRoundedRect(where.adjusted(0.5, 0.5, -0.5, -0.5), 6.0, 6.0);
    painter.drawPixmap(where.topLeft(), scaled);
    painter.end();
    cardPreview->setPixmap(framed);
}

void OwnCardsViewController::showMessage(const QString &message)
{
    messageLabel->setText(message);
    messageLabel->setAccessibleName(message);
}

void OwnCardsViewController::insertMarker(const QString &marker)
{
    if (cardKind != OwnCardKind::Punishment)
        return;
    // Inserts at the cursor, replacing any selection, and gives focus back so typing can go on.
    cardTextEdit->insertPlainText(marker);
    cardTextEdit->setFocus(Qt::OtherFocusReason);
}

void OwnCardsViewController::setAdult(bool on)
{
    adult = on;
    adultSwitch->setChecked(on);
    adultSwitch->setBackgroundColor(on ? colorFromHex(adultOnHex) : lightGrayColor());
    for (const Button::State state : {Button::State::Normal, Button::State::Selected,
                                      Button::State::Highlighted, Button::State::Disabled})
        adultSwitch->setTitleColor(on ? Qt::white : Qt::black, state);
}

// OwnCards checks the text. On any error the text and the adult flag stay in place, with a
// message, so nothing the player wrote is lost.
bool OwnCardsViewController::saveCard()
{
    const QString text = writtenText();
    OwnCards own;
    CardFileError error = CardFileError::None;
    if (editing) {
        // Edits the stored card in place; it keeps its place in the list.
        error = own.update(editing, text, adult, fit->check());
    } else {
        // Taken before the card is in the deck, where its own count would be the lowest.
        const qint32 start = GameDeck::startingShowCount(cardKind);
        const OwnCardChange change = own.add(cardKind, text, adult, fit->check(), start);
        error = change.error;
        // Logged only when a card was actually created.
        if (change.card)
            AnalyticsHelper::logEvent(events::ownCardAdded, {{events::kind, kindValue(cardKind)}});
    }
    switch (error) {
    case CardFileError::None:
        break;
    case CardFileError::BlankCard:
        showMessage(localized(QStringLiteral("ownCardBlank")));
        return false;
    case CardFileError::CardTooLong:
        showMessage(localized(QStringLiteral("ownCardTooLong")));
        return false;
    default:
        showMessage(localized(QStringLiteral("ownCardNotSaved")));
        return false;
    }
    // After a successful save the form goes back to adding a new card.
    editing = nullptr;
    cardTextEdit->clear();
    setAdult(false);
    showMessage(QString());
    reloadCards();
    updateEditState();
    cardTextEdit->setFocus(Qt::OtherFocusReason);
    return true;
}

void OwnCardsViewController::cancelEdit()
{
    // Drops the draft only; the stored card is left as it was.
    editing = nullptr;
    cardTextEdit->clear();
    setAdult(false);
    showMessage(QString());
    cardsList->clearSelection();
    updateEditState();
}

void OwnCardsViewController::editCard(int row)
{
    if (row < 0 || row >= int(cards.size()))
        return;
    // The index works because reloadCards builds the list rows in the order of cards.
    editing = cards[std::size_t(row)];
    cardTextEdit->setPlainText(editing->text());
    cardTextEdit->moveCursor(QTextCursor::End);
    setAdult(editing->isAdult());
    updateEditState();
    cardTextEdit->setFocus(Qt::OtherFocusReason);
}

void OwnCardsViewController::updateEditState()
{
    setTitleForAllStates(
        localized(editing ? QStringLiteral("ownCardSave") : QStringLiteral("ownCardAdd")).toUpper(),
        saveButton);
    saveButton->setAccessibleName(saveButton->title(Button::State::Normal));
    // Cancel only makes sense while a stored card is being edited.
    cancelButton->setVisible(editing != nullptr);
    updateTabOrder();
}

// MARK: - The list

void OwnCardsViewController::reloadCards()
{
    // Taken before the list is cleared and then restored clamped, so a selection at row 4 of a
    // list now holding 3 rows lands on row 2.
    const int selected = selectedRow();
    cards = OwnCards().cards(cardKind);
    // An edited card that is gone, for example removed by another screen, ends the edit.
    if (editing && std::find(cards.begin(), cards.end(), editing) == cards.end())
        cancelEdit();
    cardsList->clear();
    for (OwnCardEntity *entry : cards) {
        auto *item = new QListWidgetItem(cardsList);
        item->setSizeHint(QSize(0, rowHeight));
        item->setData(Qt::AccessibleTextRole, entry->text());
        // The row looks its card up at click time instead of keeping its index, because a deletion
        // rebuilds the list and shifts the rows.
        cardsList->setItemWidget(item, new CardRow(*entry, tiedTo(this, [this, entry] {
                                     const auto at = std::find(cards.begin(), cards.end(), entry);
                                     if (at != cards.end())
                                         deleteCard(int(at - cards.begin()));
                                 })));
    }
    if (selected >= 0 && cardsList->count() > 0)
        cardsList->setCurrentRow(std::min(selected, cardsList->count() - 1));
    emptyLabel->setVisible(cards.empty());
}

int OwnCardsViewController::selectedRow() const
{
    // -1 also covers the time before loadLayout has built the list.
    if (!cardsList)
        return -1;
    const QList<QListWidgetItem *> items = cardsList->selectedItems();
    return items.isEmpty() ? -1 : cardsList->row(items.first());
}

void OwnCardsViewController::deleteCard(int row)
{
    if (row < 0 || row >= int(cards.size()))
        return;
    OwnCardEntity *target = cards[std::size_t(row)];
    // Leaving edit mode first keeps editing from pointing at a removed card.
    if (target == editing)
        cancelEdit();
    const std::optional<CardFileCard> removed = OwnCards().remove(target);
    if (!removed)
        return;
    AnalyticsHelper::logEvent(events::ownCardDeleted, {{events::kind, kindValue(cardKind)}});
    // Only the latest deletion can be undone. A new one replaces the card held for undo, and the
    // earlier removal stays.
    deleted = removed;
    reloadCards();
    if (cardsList->count() > 0)
        cardsList->setCurrentRow(std::min(row, cardsList->count() - 1));
    undoBar->show();
    undoBar->raise();
    // Each delete bumps the generation, so a timer left from an earlier delete does nothing and
    // the bar stays for the full undoSeconds after the last one. Naming this as the context drops
    // the timer if the screen goes first.
    const int generation = ++undoGeneration;
    Environment::current().scheduler().after(undoSeconds, this, [this, generation] {
        if (undoGeneration != generation)
            return;
        deleted.reset();
        undoBar->hide();
        updateTabOrder();
    });
    updateTabOrder();
}

void OwnCardsViewController::undoDelete()
{
    if (!deleted)
        return;
    OwnCards().restore(*deleted);
    deleted.reset();
    // Makes the pending timer from the delete a no-op.
    ++undoGeneration;
    undoBar->hide();
    reloadCards();
    updateTabOrder();
}

// MARK: - Keys

void OwnCardsViewController::updateTabOrder()
{
    // Guards calls that come before loadLayout has built the widgets.
    if (!navigationBar || !cardTextEdit)
        return;
    QList<QWidget *> chain{navigationBar->leftButton(), cardTextEdit};
    if (cardKind == OwnCardKind::Punishment)
        chain << sideMarkerButton << numberMarkerButton;
    chain << adultSwitch;
    if (editing)
        chain << cancelButton;
    chain << saveButton << cardsList;
    // While the undo bar is shown, its button takes the place of the import and export buttons it
    // covers.
    if (undoBar->isVisibleTo(this))
        chain << undoButton;
    else
        chain << importButton << exportButton;
    for (int i = 1; i < chain.size(); ++i)
        setTabOrder(chain.at(i - 1), chain.at(i));
}

void OwnCardsViewController::goBack()
{
    if (NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}

bool OwnCardsViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == cardTextEdit) {
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            // Shift+Enter still types a newline, while Enter alone saves.
            if (enter && !(key->modifiers() & Qt::ShiftModifier)) {
                saveCard();
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                // The first Escape clears a draft or ends an edit, and only an empty field leaves
                // the screen.
                if (editing || !writtenText().isEmpty())
                    cancelEdit();
                else
                    goBack();
                return true;
            }
        } else if (watched == cardsList) {
            switch (key->key()) {
            case Qt::Key_Delete:
            case Qt::Key_Backspace:
                // With no selection the row is -1, which deleteCard ignores; editCard ignores it
                // the same way below.
                deleteCard(selectedRow());
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                editCard(selectedRow());
                return true;
            case Qt::Key_Escape:
                goBack();
                return true;
            default:
                break;
            }
        }
    }
    return DefaultViewController::eventFilter(watched, event);
}

void OwnCardsViewController::keyPressEvent(QKeyEvent *event)
{
    // Reached when no focused child took the key. The platform back key acts like Escape.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        event->accept();
        if (editing)
            cancelEdit();
        else
            goBack();
        return;
    }
    DefaultViewController::keyPressEvent(event);
}

} // namespace vexlo
