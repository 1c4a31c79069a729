/*
 * Builds the game's playing card from child views, fills it with a card's picture and text, and
 * carries it one way through pressed, dismissing and removed. The constructor creates the children
 * in loadLayout and styles them in setupCard. configureText and configurePunishment pick a picture
 * through choosePicture, which falls back to the bundled empty-card picture and hides the picture
 * area when even that cannot be read. layoutSubviews places the picture square, label and button
 * from the three constraint fields. Each visible change emits contentChanged so the stage repaints
 * its picture, and center and rotation go to the graphics proxy when the card lies on a stage.
 */
#include "game/CardTextView.h"

#include "content/Punish.h"
#include "content/Text.h"
#include "core/Environment.h"
#include "core/Lifetime.h"
#include "game/CardTitleLabel.h"
#include "languages/TranslateHelper.h"
#include "ui/ButtonTitles.h"
#include "ui/DefaultButton.h"
#include "ui/DeviceTerms.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/ScreenGlobals.h"
#include "ui/StandardShadow.h"
#include "views/Animation.h"
#include "views/Image.h"
#include "views/ImageView.h"
#include "views/ShadowEffect.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>

namespace vexlo {
namespace {

const QString sideMarker = QStringLiteral("<X>");
const QString numberMarker = QStringLiteral("<A>");
const QString emptyCardImageName = QStringLiteral("emptyCardImage");

constexpr double labelGap = 12.0;
constexpr double labelSideInset = 16.0;
constexpr double buttonSideInset = 24.0;

// The layout file's values; small screens replace them in the layout pass.
constexpr double regularButtonHeight = 50.0;
constexpr double regularButtonBottom = 20.0;
constexpr double regularTop = 24.0;
// Used when smallScreen() holds; layoutSubviews switches to them on that pass.
constexpr double smallButtonHeight = 40.0;
constexpr double smallButtonBottom = 10.0;
constexpr double smallTop = 10.0;

} // namespace

CardTextView::CardTextView(const QRect &frame, QWidget *parent) : View(parent)
{
    setObjectName(QStringLiteral("cardTextView"));
    setGeometry(frame);
    loadLayout();
    setupCard();
}

CardTextView::~CardTextView() = default;

void CardTextView::loadLayout()
{
    contentView = new View(this);
    contentView->setObjectName(QStringLiteral("contentView"));
    pinToParentEdges(contentView);

    webViewContainer = new View(contentView);
    webViewContainer->setObjectName(QStringLiteral("webViewContainer"));

    titleLabel = new CardTitleLabel(contentView);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));

    nextButton = new DefaultButton(contentView);
    nextButton->setObjectName(QStringLiteral("nextButton"));
    connect(nextButton, &DefaultButton::clicked, this, &CardTextView::nextButtonPress);
    // The stage keeps a picture of the card; a pressed button must show in it.
    connect(nextButton, &DefaultButton::pressed, this, &CardTextView::contentChanged);
    connect(nextButton, &DefaultButton::released, this, &CardTextView::contentChanged);

    // Regular values until the first layout pass, which may swap in the small-screen ones.
    nextButtonHeightConstraint = regularButtonHeight;
    nextButtonBottomConstraint = regularButtonBottom;
    topConstraint = regularTop;
}

void CardTextView::setupCard()
{
    setBackgroundColor(Qt::transparent);
    // Nothing but the rounded card: a card is painted on its own, outside any window, and
    // would otherwise get a window's grey background in the square around its corners.
    setAttribute(Qt::WA_NoSystemBackground);
    contentView->setBackgroundColor(Qt::white);
    contentView->setCornerRadius(10.0);
    setTitleForAllStates(localized(QStringLiteral("onward")).toUpper(), nextButton);
    titleLabel->setFont(namedFont(FontName::museoSans700, 18));
    titleLabel->setTextColor(Qt::black);
    titleLabel->setNumberOfLines(5);
    titleLabel->setMinimumScaleFactor(0.5);
}

void CardTextView::configureText(const CardEntity *text, double width)
{
    if (!text)
        return;
    choosePicture(text->img(), width);
    // Statements keep their markers as written.
    titleLabel->setText(text->text().isNull() ? QString() : text->text());
    // Emitted once, after both picture and text are set.
    Q_EMIT contentChanged();
}

void CardTextView::configurePunishment(const CardEntity *punish, double width)
{
    if (!punish)
        return;
    choosePicture(punish->img(), width);
    titleLabel->setText(punishmentText(punish->text()));
    Q_EMIT contentChanged();
}

QString CardTextView::punishmentText(const QString &text)
{
    QString t = text.isNull() ? QString() : text;
    RandomSource &random = Environment::current().random();
    // The side is drawn only when the marker is present, and a single draw serves every
    // occurrence, so all side markers in one text read the same.
    if (t.contains(sideMarker)) {
        const bool right = random.uniform(2) == 1;
        t.replace(sideMarker, localized(right ? QStringLiteral("onRight") : QStringLiteral("onLeft")).toLower());
    }
    if (t.contains(numberMarker)) {
        // One number is drawn for all number markers in the text.
        const std::uint32_t n = random.uniform(6) + 2;
        t.replace(numberMarker, QString::number(n));
    }
    return t;
}

QString CardTextView::pictureBaseName(const QString &img)
{
    // Drops the last four characters whatever they are: "cat.svg" gives "cat"; a name of four
    // characters or fewer gives an empty string, which the loaders treat as missing.
    return img.left(std::max<qsizetype>(0, img.size() - 4));
}

void CardTextView::choosePicture(const QString &img, double width)
{
    // A null name, or any suffix other than exactly lower-case ".svg" or ".png" (".PNG" included),
    // gets the empty-card picture.
    if (img.isNull())
        showEmptyCardImage(width);
    else if (img.endsWith(QLatin1String(".svg"), Qt::CaseSensitive))
        loadSvgImage(img, width);
    else if (img.endsWith(QLatin1String(".png"), Qt::CaseSensitive))
        loadPngImage(img, width);
    else
        showEmptyCardImage(width);
}

void CardTextView::loadSvgImage(const QString &img, double width)
{
    const QString name = pictureBaseName(img);
    // The bundle is asked for the base name with the suffix as type; an empty path means no such
    // file.
    const QString path = Environment::current().bundle().path(name, QStringLiteral("svg"));
    if (path.isEmpty() || name.isEmpty()) {
        showEmptyCardImage(width);
        return;
    }
    showPicture(path, width);
}

void CardTextView::loadPngImage(const QString &img, double width)
{
    const QString name = pictureBaseName(img);
    const QString path = Environment::current().bundle().path(name, QStringLiteral("png"));
    if (path.isEmpty() || name.isEmpty()) {
        showEmptyCardImage(width);
        return;
    }
    showPicture(path, width);
}

void CardTextView::showEmptyCardImage(double width)
{
    const QString path = Environment::current().bundle().path(emptyCardImageName, QStringLiteral("svg"));
    // When no empty-card picture can be read either, the old picture is removed and the container
    // hidden, though layoutSubviews still reserves its square.
    const Image picture = path.isEmpty() ? Image() : Image::bundleFile(path);
    if (picture.isNull()) {
        clearPicture();
        webViewContainer->hide();
        return;
    }
    addPicture(picture, width);
}

void CardTextView::showPicture(const QString &path, double width)
{
    const Image picture = Image::bundleFile(path);
    // A picture file that cannot be read counts as missing.
    if (picture.isNull())
        showEmptyCardImage(width);
    else
        addPicture(picture, width);
}

void CardTextView::addPicture(const Image &picture, double width)
{
    // One picture at a time: the previous ImageView is deleted before the new one is added.
    clearPicture();
    auto *view = new ImageView(picture, webViewContainer);
    view->setObjectName(QStringLiteral("cardImageView"));
    view->setContentMode(ImageView::ContentMode::ScaleAspectFit);
    // Same inset as layoutSubviews, so the image fills its container: a 320-wide card gives a
    // 192-point square; widths under 128 give zero.
    const double side = std::max(0.0, width - pictureInset);
    view->setGeometry(QRectF(0, 0, side, side).toRect());
    view->show();
    webViewContainer->show();
}

void CardTextView::clearPicture()
{
    // Only direct ImageView children are deleted; nothing else in the container is touched.
    const auto old = webViewContainer->findChildren<ImageView *>(Qt::FindDirectChildrenOnly);
    for (ImageView *view : old)
        delete view;
}

void CardTextView::nextButtonPress()
{
    // A second tap before the card has gone would deal and count a card nobody reads.
    if (!takesTouches())
        return;
    // Set first so takesTouches turns false at once and the stage stops hitting this card.
    nextPressed = true;
    // The slide starts later from the scheduler, after nextAction below has run.
    Environment::current().scheduler().async(this, [this] { dismissCard(); });
    if (nextAction)
        nextAction();
}

void CardTextView::dismissCard()
{
    // Guarding both flags keeps a second call from restarting the slide or animating a removed
    // card.
    if (dismissing || removed)
        return;
    dismissing = true;
    AnimationOptions options;
    options.duration = animationDuration;
    // Half a screen width left of the screen's edge, at the same height, so a card no wider than
    // the screen ends out of view: screen 375, card 300 puts the centre at -187.5 and the right
    // edge at -37.5.
    const QPointF target(-screenWidth() / 2.0, center().y());
    Animation::animateProperty(this, "center", target, options,
                               tiedTo(this, [this](bool) { removeFromSuperview(); }));
}

void CardTextView::removeFromSuperview()
{
    if (removed)
        return;
    // Set first so any later call, such as the slide finishing after an earlier removal, does
    // nothing.
    removed = true;
    QObject *doomed = this;
    // On a stage the card lives inside a proxy; the proxy leaves its scene now and is the object
    // deleted, taking its embedded card with it.
    if (QGraphicsProxyWidget *proxy = graphicsProxyWidget()) {
        if (proxy->scene())
            proxy->scene()->removeItem(proxy);
        doomed = proxy;
    } else {
        // Without a proxy the card is hidden and unparented so it vanishes from its parent at
        // once.
        hide();
        setParent(nullptr);
    }
    // Deleted from the main queue, never from inside the animation that removes it.
    Environment::current().scheduler().async(doomed, [doomed] { delete doomed; });
}

QPointF CardTextView::center() const
{
    // The proxy's position is the untilted top-left, since rotation is about the origin point, so
    // adding half the size gives the centre.
    const QSizeF half = QSizeF(size()) / 2.0;
    if (const QGraphicsProxyWidget *proxy = graphicsProxyWidget())
        return proxy->pos() + QPointF(half.width(), half.height());
    return QPointF(pos()) + QPointF(half.width(), half.height());
}

void CardTextView::setCenter(const QPointF &point)
{
    const QSizeF half = QSizeF(size()) / 2.0;
    // Example: a 300×400 card centred at (160, 300) gets top-left (10, 100).
    const QPointF topLeft = point - QPointF(half.width(), half.height());
    if (QGraphicsProxyWidget *proxy = graphicsProxyWidget())
        proxy->setPos(topLeft);
    else
        move(topLeft.toPoint());
}

void CardTextView::setRotation(double degrees)
{
    // Stored even off a stage, where nothing is turned.
    rotationDegrees = degrees;
    if (QGraphicsProxyWidget *proxy = graphicsProxyWidget()) {
        // The origin is set on each call, so the turn is about the centre at the card's current
        // size.
        proxy->setTransformOriginPoint(QPointF(width() / 2.0, height() / 2.0));
        proxy->setRotation(degrees);
    }
}

void CardTextView::setLayerShadow(const QColor &color)
{
    shadowColor = color;
    // The stage draws the shadow into the card's picture, so a new colour needs a repaint.
    Q_EMIT contentChanged();
}

void CardTextView::layoutSubviews()
{
    // Small screens take the smaller constraints on every pass; other screens get the turquoise
    // standard shadow on the button, added only when it is missing or of another colour, so it is
    // not added again each pass.
    if (smallScreen()) {
        nextButtonHeightConstraint = smallButtonHeight;
        nextButtonBottomConstraint = smallButtonBottom;
        topConstraint = smallTop;
    } else {
        auto *effect = qobject_cast<ShadowEffect *>(nextButton->graphicsEffect());
        if (!effect || effect->color() != turquoiseColor())
            addStandardShadow(nextButton, turquoiseColor());
    }
    const double w = width();
    const double h = height();
    const double side = std::max(0.0, w - pictureInset);
    // Example: a 320×480 card on a regular screen gets the square 192 wide at (64, 24), the button
    // at y 410, 272 wide and 50 high, and the label at (16, 228), 288 wide and 170 high.
    webViewContainer->setGeometry(QRectF((w - side) / 2.0, topConstraint, side, side).toRect());
    const double buttonTop = h - nextButtonBottomConstraint - nextButtonHeightConstraint;
    nextButton->setGeometry(
        QRectF(buttonSideInset, buttonTop, std::max(0.0, w - 2 * buttonSideInset), nextButtonHeightConstraint).toRect());
    const double labelTop = topConstraint + side + labelGap;
    titleLabel->setGeometry(QRectF(labelSideInset, labelTop, std::max(0.0, w - 2 * labelSideInset),
                                   std::max(0.0, buttonTop - labelGap - labelTop))
                                .toRect());
    // Emitted on every pass, since a new size changes the card's picture.
    Q_EMIT contentChanged();
}

} // namespace vexlo
