/*
 * Tests the shared UI pieces on a ScreenTest fixture that loads the game's pictures. It covers
 * buttons, the navigation bar, the page control, device-model rules, shadow effects and shadow
 * rendering, the arc and parallelogram shapes, background images, alerts and screen globals.
 * Device-dependent tests set the model on Device::current() first, then build or update the view.
 * The shadow tests compare the faster rendering paths (rectangle overloads and sliced shadows)
 * with a reference blur of the filled shape, pixel by pixel within small alpha tolerances. The
 * window test paints a shadowed card both in place and through a graphics proxy, so its children
 * must appear by either route.
 */
#include "ScreenTest.h"
#include "core/Device.h"
#include "core/DeviceProfile.h"
#include "screens/AlertController.h"
#include "screens/Storyboard.h"
#include "screens/Window.h"
#include "settings/Defaults.h"
#include "ui/Alert.h"
#include "ui/ArcView.h"
#include "ui/ButtonTitles.h"
#include "ui/CustomNavigationBar.h"
#include "ui/DefaultButton.h"
#include "ui/DefaultPageControl.h"
#include "ui/DefaultViewController.h"
#include "ui/DeviceTerms.h"
#include "ui/ParallelogramView.h"
#include "ui/ScreenGlobals.h"
#include "ui/StandardShadow.h"
#include "views/Button.h"
#include "views/ImageView.h"
#include "views/ShadowEffect.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QDir>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QStyleOptionGraphicsItem>
#include <QLabel>
#include <QPainter>

namespace vexlo::testing {
namespace {

class SharedViewsTest : public ScreenTest
{
protected:
    // The base setup must run first; useGamePictures then makes the named images that later tests
    // check load.
    void SetUp() override
    {
        ScreenTest::SetUp();
        useGamePictures();
    }
};

TEST_F(SharedViewsTest, DefaultButtonIsAPillAtEverySize)
{
    DefaultButton button;
    button.resize(200, 40);
    button.show();
    // The radius tracks half the height on every resize: a height of 40 gives 20 and 60 gives 30.
    EXPECT_DOUBLE_EQ(button.cornerRadius(), 20.0);
    button.resize(200, 60);
    EXPECT_DOUBLE_EQ(button.cornerRadius(), 30.0);
    EXPECT_EQ(button.backgroundColor(), QColor(0x33, 0xDD, 0xC2));
    for (auto state : {Button::State::Normal, Button::State::Selected, Button::State::Highlighted,
                       Button::State::Disabled})
        EXPECT_EQ(button.titleColor(state), QColor(Qt::white));
    EXPECT_EQ(button.titleFont().pixelSize(), 18);
}

TEST_F(SharedViewsTest, SetTitleForAllStatesGivesEveryStateTheTitle)
{
    Button button;
    // A title set earlier for one state is overwritten, not kept alongside the new one.
    button.setTitle(QStringLiteral("old"), Button::State::Disabled);
    setTitleForAllStates(QStringLiteral("PLAY"), &button);
    for (auto state : {Button::State::Normal, Button::State::Selected, Button::State::Highlighted,
                       Button::State::Disabled})
        EXPECT_EQ(button.title(state), QStringLiteral("PLAY"));
    button.setEnabled(false);
    // Once disabled, the button shows the disabled state's title, which the helper also set.
    EXPECT_EQ(button.currentTitle(), QStringLiteral("PLAY"));
}

// The model name, the simulator flag and the bar height that this model must produce.
struct BarCase
{
    const char *model;
    bool simulator;
    int height;
};

class BarHeight : public SharedViewsTest, public ::testing::WithParamInterface<BarCase>
{};

TEST_P(BarHeight, FollowsTheDeviceModel)
{
    const BarCase c = GetParam();
    // The model is set before the bar is built and updateBarHeight runs. Both the stored bar
    // height and the widget's actual height must follow it.
    Device::current().setModel(QString::fromUtf8(c.model), c.simulator);
    CustomNavigationBar bar;
    bar.resize(390, 10);
    bar.updateBarHeight();
    EXPECT_EQ(bar.barHeight(), c.height) << c.model;
    EXPECT_EQ(bar.height(), c.height) << c.model;
}

// Models not in the tall list, including an unknown name, get the short bar of 72.
INSTANTIATE_TEST_SUITE_P(
    Models, BarHeight,
    ::testing::Values(BarCase{"iPhone 11", false, 116},
                      BarCase{"iPhone SE (2nd generation)", false, 72},
                      BarCase{"iPhone X\u0280", false, 116}, BarCase{"iPhone XR", true, 116},
                      BarCase{"iPhone 8 Plus", false, 72}, BarCase{"iPhone Air", false, 116},
                      BarCase{"iPad Pro (12.9-inch) (2nd generation)", false, 72},
                      BarCase{"iPad Pro (11-inch) (M4)", false, 116},
                      BarCase{"Phone of the future", false, 72}));

TEST_F(SharedViewsTest, DeviceTermsFollowTheirModelLists)
{
    // The count of tall-bar models is pinned, and each name must resolve to a known device
    // profile.
    EXPECT_EQ(tallBarModels().size(), 42);
    for (const QString &name : tallBarModels())
        EXPECT_TRUE(DeviceProfile::named(name).has_value()) << name.toStdString();

    struct Case
    {
        const char *model;
        bool simulator, extraGap, small;
    };
    // Each row gives the model, the simulator flag, and the expected extraGapModel and smallScreen
    // results. One name gives different extra-gap results on a device and on a simulator, and an
    // unknown model counts as small.
    const Case cases[] = {
        {"iPhone X", false, true, false},
        {"iPhone 11 Pro Max", false, true, false},
        {"iPhone X\u0280", false, false, false},
        {"iPhone X\u0280", true, true, false},
        {"iPhone 12", false, false, false},
        {"iPhone 12", true, false, false},
        {"iPhone 5s", false, false, true},
        {"iPhone SE (1st generation)", false, false, true},
        {"iPod touch (7th generation)", false, false, true},
        {"iPhone 6", false, false, false},
        {"Mystery device", false, false, true},
    };
    for (const Case &c : cases) {
        Device::current().setModel(QString::fromUtf8(c.model), c.simulator);
        EXPECT_EQ(extraGapModel(), c.extraGap) << c.model << (c.simulator ? " simulator" : "");
        EXPECT_EQ(smallScreen(), c.small) << c.model;
    }
}

TEST_F(SharedViewsTest, NavigationBarButtonsRunTheirActionsAndTakeTheirLooks)
{
    CustomNavigationBar bar;
    bar.resize(390, 116);
    int left = 0, right = 0;
    // Clicking before any action is set must call nothing and must not fail.
    bar.leftButton()->click(); // no action set: nothing happens
    bar.leftAction = [&] { ++left; };
    bar.rightAction = [&] { ++right; };
    bar.leftButton()->click();
    bar.rightButton()->click();
    EXPECT_EQ(left, 1);
    EXPECT_EQ(right, 1);

    EXPECT_EQ(bar.backgroundColor(), QColor(0x33, 0xDD, 0xC2));
    EXPECT_EQ(bar.leftButton()->tintColor(), QColor(Qt::white));
    EXPECT_FALSE(bar.leftButton()->adjustsImageWhenHighlighted());
    EXPECT_EQ(bar.titleLabel()->font().pixelSize(), 18);

    // Bordered gives radius 25 and a white border 3 wide. Unbordered resets all three, the colour
    // to fully transparent.
    bar.setLeftButtonBordered(true);
    EXPECT_DOUBLE_EQ(bar.leftButton()->cornerRadius(), 25.0);
    EXPECT_DOUBLE_EQ(bar.leftButton()->borderWidth(), 3.0);
    EXPECT_EQ(bar.leftButton()->borderColor(), QColor(Qt::white));
    bar.setLeftButtonBordered(false);
    EXPECT_DOUBLE_EQ(bar.leftButton()->cornerRadius(), 0.0);
    EXPECT_DOUBLE_EQ(bar.leftButton()->borderWidth(), 0.0);
    EXPECT_EQ(bar.leftButton()->borderColor().alpha(), 0);

    bar.show();
    // The back arrow is applied after show. It is checked in the highlighted and disabled states,
    // not retinted and inset by 12 on each side, and the right button ends up hidden.
    bar.setBackArrow();
    EXPECT_EQ(bar.leftButton()->image(Button::State::Highlighted).name(),
              QStringLiteral("backArrow"));
    EXPECT_EQ(bar.leftButton()->imageRendering(Button::State::Disabled),
              Button::Rendering::Original);
    EXPECT_EQ(bar.leftButton()->imageEdgeInsets(), QMarginsF(12, 12, 12, 12));
    EXPECT_FALSE(bar.rightButton()->isVisible());

    // The black variant also tints the button and the title text black.
    bar.setBlackBackArrow();
    EXPECT_EQ(bar.leftButton()->image(Button::State::Normal).name(),
              QStringLiteral("backArrowBlack"));
    EXPECT_EQ(bar.leftButton()->tintColor(), QColor(Qt::black));
    EXPECT_EQ(bar.titleLabel()->palette().color(QPalette::WindowText), QColor(Qt::black));

    bar.setOtherAppsButton();
    EXPECT_EQ(bar.rightButton()->image(Button::State::Selected).name(),
              QStringLiteral("ourAppsIcon"));
    EXPECT_EQ(bar.rightButton()->imageRendering(Button::State::Normal),
              Button::Rendering::Original);
}

TEST_F(SharedViewsTest, ShadowsAreCastByTheBoundsInsetBySevenAndAHalf)
{
    CustomNavigationBar bar;
    bar.resize(390, 116);
    bar.addShadow();
    auto *effect = qobject_cast<ShadowEffect *>(bar.graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->color(), QColor(Qt::black));
    EXPECT_DOUBLE_EQ(effect->shadowOpacity(), 0.5);
    EXPECT_EQ(effect->offset(), QPointF(0, 5));
    EXPECT_DOUBLE_EQ(effect->blurRadius(), 15.0);
    // The shadow path is the bounds inset by 7.5: a 390x116 bar gives (7.5, 7.5, 375, 101).
    EXPECT_EQ(effect->effectivePath(QRectF(0, 0, 390, 116)).boundingRect(),
              QRectF(7.5, 7.5, 375, 101));

    QWidget card;
    card.resize(300, 400);
    // The standard shadow differs from the bar's only in its opacity, 1.0.
    ShadowEffect *standard = addStandardShadow(&card, QColor(0x33, 0xDD, 0xC2));
    EXPECT_DOUBLE_EQ(standard->shadowOpacity(), 1.0);
    EXPECT_EQ(standard->offset(), QPointF(0, 5));
    EXPECT_DOUBLE_EQ(standard->blurRadius(), 15.0);
    // The path follows the view when it is laid out again at another size.
    EXPECT_EQ(standard->effectivePath(QRectF(0, 0, 200, 100)).boundingRect(),
              QRectF(7.5, 7.5, 185, 85));
}

TEST_F(SharedViewsTest, ARectanglesShadowMatchesTheBlurOfItsFilledShape)
{
    // Each case is a filled rectangle and a blur radius, including a zero radius.
    const struct
    {
        QRectF rect;
        double radius;
    } cases[] = {
        {QRectF(7.5, 7.5, 375, 101), 15.0}, // a navigation bar
        {QRectF(0.25, 3, 40.5, 20), 3.0},    // fractional edges, a narrow blur
        {QRectF(2, 1, 30, 60), 0.0},         // no blur at all
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.radius);
        QPainterPath shape;
        shape.addRect(c.rect);
        QPointF topLeft;
        // renderShadow sets topLeft to where the returned image sits in the shape's coordinates.
        const QImage shadow = renderShadow(shape, qRgba(0, 0, 0, 255), c.radius, topLeft);

        // The long way: the shape filled into a mask as large as the shadow, then blurred.
        QImage mask(shadow.size(), QImage::Format_Alpha8);
        mask.fill(0);
        {
            QPainter p(&mask);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(-topLeft);
            p.fillPath(shape, Qt::black);
        }
        // The reference blurs with half the shadow radius, and renderShadow's result must agree
        // with it.
        blurAlpha(mask, c.radius / 2.0);
        int worst = 0;
        for (int y = 0; y < mask.height(); ++y)
            for (int x = 0; x < mask.width(); ++x)
                worst = std::max(worst, std::abs(qAlpha(shadow.pixel(x, y)) - int(mask.constScanLine(y)[x])));
        // Alpha may differ from the long way by at most 4 of 255.
        EXPECT_LE(worst, 4);
        // The image extends 1.5 radii plus one pixel beyond the shape on each side. For radius 15
        // that is 23.5, which puts the bar's shadow at (-16, -16).
        EXPECT_EQ(topLeft, c.rect.topLeft() - QPointF(1, 1) * (c.radius * 1.5 + 1.0));
    }
}

TEST_F(SharedViewsTest, ARectanglesShadowDrawnFromItsSlicesMatchesTheWholeShadow)
{
    const struct
    {
        QRectF rect;
        double corner;
        double radius;
        bool cut;
    } cases[] = {
        {QRectF(7.5, 7.5, 375, 101), 0.0, 15.0, true},    // a navigation bar
        {QRectF(3.25, 2.5, 171.5, 33), 16.5, 3.0, true},  // a switch's thumb: fractional, rounded
        {QRectF(0, 0, 320, 120), 25.0, 15.0, true},       // rounded, a wide blur (worked out at half size)
        {QRectF(1, 1, 30, 20), 4.0, 15.0, false},         // too small to cut down
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rect.width());
        // The slices must report the same top-left and full size as the whole image, though they
        // hold less.
        const ShadowSlices slices = renderShadowSlices(c.rect, c.corner, qRgba(0, 0, 0, 255), c.radius);
        QPointF topLeft;
        const QImage whole = renderShadow(c.rect, c.corner, qRgba(0, 0, 0, 255), c.radius, topLeft);
        EXPECT_EQ(slices.topLeft, topLeft);
        EXPECT_EQ(slices.size(), whole.size());
        // When cut down, the stored image must cover under half the whole image's area. The small
        // case is stored uncut and must equal the whole image.
        if (c.cut)
            EXPECT_LT(slices.image.width() * slices.image.height(), whole.width() * whole.height() / 2);
        else
            EXPECT_EQ(slices.image, whole);

        QImage drawn(whole.size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        {
            QPainter p(&drawn);
            // Drawing the slices at the origin must reproduce the whole shadow within 3 of 255
            // alpha.
            drawShadowSlices(p, slices, QPointF(0, 0));
        }
        int worst = 0;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x)
                worst = std::max(worst, std::abs(qAlpha(drawn.pixel(x, y)) - qAlpha(whole.pixel(x, y))));
        EXPECT_LE(worst, 3);
    }
}

TEST_F(SharedViewsTest, ARoundedRectanglesShadowMatchesTheShadowOfItsPaintedOutline)
{
    const struct
    {
        QRectF rect;
        double corner;
        double radius;
    } cases[] = {
        {QRectF(3.25, 2.5, 171.5, 33), 16.5, 3.0}, // a switch's thumb: fractional edges
        {QRectF(0, 0, 320, 120), 25.0, 15.0},      // a wide blur, worked out at half size
        {QRectF(1, 1, 30, 20), 14.0, 4.0},         // corners larger than half the height
        {QRectF(0.5, 0.5, 60, 44), 8.0, 0.0},      // no blur: the outline's own coverage
        {QRectF(2, 1, 30, 60), 0.0, 3.0},          // square corners
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.corner);
        QPainterPath outline;
        // A zero corner uses a plain rectangle, so both renderers see square corners.
        if (c.corner > 0)
            outline.addRoundedRect(c.rect, c.corner, c.corner);
        else
            outline.addRect(c.rect);
        QPointF paintedTopLeft, topLeft;
        const QImage painted = renderShadow(outline, qRgba(0, 0, 0, 255), c.radius, paintedTopLeft);
        // The overload taking a rectangle and corner radius must give the same size and placement
        // as rendering the outline path.
        const QImage shadow = renderShadow(c.rect, c.corner, qRgba(0, 0, 0, 255), c.radius, topLeft);
        ASSERT_EQ(shadow.size(), painted.size());
        EXPECT_EQ(topLeft, paintedTopLeft);
        int worst = 0;
        for (int y = 0; y < shadow.height(); ++y)
            for (int x = 0; x < shadow.width(); ++x)
                worst = std::max(worst, std::abs(qAlpha(shadow.pixel(x, y)) - qAlpha(painted.pixel(x, y))));
        // Unblurred, a corner pixel's coverage may differ by a few percent; blurred, by less.
        EXPECT_LE(worst, c.radius > 0 ? 5 : 12);
    }
}

// What the window shows: its backing store after a paint.
QImage windowContents(QWidget &window)
{
    // repaint paints synchronously, so the backing store holds the current frame before it is
    // read.
    window.repaint();
    QPaintDevice *device = window.backingStore()->paintDevice();
    // The backing store's paint device may be a pixmap or an image, and both are converted.
    if (device->devType() == QInternal::Pixmap)
        return static_cast<QPixmap *>(device)->toImage();
    return *static_cast<QImage *>(device);
}

// A shadowed card holding a white view with a label on it: 160 x 120, the white view at
// (20, 20), the label's text inside (30..130, 30..70).
ShadowEffect *addLabelledCard(QWidget *card)
{
    // Qt parenting makes `card` own the coloured view, which in turn owns the inner view and the
    // label.
    auto *view = new View(card);
    view->setBackgroundColor(QColor(0x33, 0xDD, 0xC2));
    view->setCornerRadius(12);
    view->resize(160, 120);
    auto *inner = new View(view);
    inner->setBackgroundColor(Qt::white);
    inner->setGeometry(20, 20, 120, 60);
    auto *label = new QLabel(QStringLiteral("NEXT"), inner);
    label->setGeometry(10, 10, 100, 40);
    // The shadow goes on the coloured view, not on the holder passed in.
    return addStandardShadow(view, QColor(0x33, 0xDD, 0xC2));
}

// Whether the card drawn at `origin` in `image`, `scale` pixels a point, shows its white view
// and its label.
void expectCardContents(const QImage &image, QPoint origin, int scale = 1)
{
    // Scaling the origin and offset together lets the same check read a double-density picture.
    EXPECT_EQ(image.pixelColor((origin + QPoint(25, 25)) * scale), QColor(Qt::white));
    int dark = 0;
    for (int y = 30 * scale; y < 70 * scale; ++y)
        for (int x = 30 * scale; x < 130 * scale; ++x)
            dark += qGray(image.pixel(origin * scale + QPoint(x, y))) < 100;
    EXPECT_GT(dark, 20 * scale * scale);
}

TEST_F(SharedViewsTest, AShadowedWidgetShowsItsChildrenInItsWindowAndInEveryPicture)
{
    // Painted into its window, an opaque shadowed widget is drawn in place; rendered into a
    // picture (a grab, a card on the stage) or see-through, it goes through a pixmap.
    QWidget window;
    window.resize(240, 200);
    window.setAutoFillBackground(true);
    window.setPalette(QPalette(Qt::white));
    auto *holder = new QWidget(&window);
    holder->setGeometry(40, 30, 160, 120);
    ShadowEffect *shadow = addLabelledCard(holder);
    window.show();
    QCoreApplication::processEvents();
    // Both opacities must show the same pixels as grab(), compared without alpha.
    for (const double opacity : {0.5, 1.0}) {
        SCOPED_TRACE(opacity);
        shadow->setContentOpacity(opacity);
        const QImage shown = windowContents(window).convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(shown, window.grab().toImage().convertToFormat(QImage::Format_RGB32));
    }
    // This runs after the loop, at full opacity, with the holder at (40, 30).
    expectCardContents(windowContents(window), QPoint(40, 30));

    // As the card stage draws a card: through its proxy, into a picture in device pixels.
    QGraphicsScene scene;
    auto *loose = new QWidget;
    loose->resize(160, 120);
    addLabelledCard(loose);
    QGraphicsProxyWidget *proxy = scene.addWidget(loose);
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        QImage picture(160 * scale, 120 * scale, QImage::Format_ARGB32_Premultiplied);
        // A device pixel ratio of 2 doubles the image's pixels while painting stays in points, so
        // the check reads at that scale.
        picture.setDevicePixelRatio(scale);
        picture.fill(Qt::white);
        {
            QPainter painter(&picture);
            QStyleOptionGraphicsItem option;
            option.exposedRect = proxy->rect();
            // Paints the proxy directly with its whole rect exposed, as the card stage draws a
            // card.
            proxy->paint(&painter, &option, nullptr);
        }
        expectCardContents(picture, QPoint(0, 0), scale);
    }
}

TEST_F(SharedViewsTest, ArcHasStraightSidesAndBottomAndTouchesTheTopInTheMiddle)
{
    const QPainterPath arc = ArcView::shape(QSizeF(100, 50));
    EXPECT_EQ(arc.boundingRect(), QRectF(0, 0, 100, 50));
    // The top edge is touched only in the middle: half a point inside at x = 50 is in, and half a
    // point outside is out.
    EXPECT_TRUE(arc.contains(QPointF(50, 0.5)));
    EXPECT_FALSE(arc.contains(QPointF(50, -0.5)));
    // The sides run from y = 15 to the bottom; above 15 at the very edge is outside.
    EXPECT_TRUE(arc.contains(QPointF(0.5, 15.5)));
    EXPECT_TRUE(arc.contains(QPointF(0.5, 49.5)));
    EXPECT_FALSE(arc.contains(QPointF(0.5, 13)));
    EXPECT_TRUE(arc.contains(QPointF(99.5, 49.5)));
    EXPECT_FALSE(arc.contains(QPointF(99.5, 13)));

    const QPainterPath parallelogram = ParallelogramView::shape(QSizeF(100, 50));
    // The parallelogram's top edge starts between x = 7 and 8.5, and its bottom edge ends before x
    // = 99.
    EXPECT_TRUE(parallelogram.contains(QPointF(8.5, 0.5)));
    EXPECT_FALSE(parallelogram.contains(QPointF(7, 0.5)));
    EXPECT_TRUE(parallelogram.contains(QPointF(0.5, 49.5)));
    EXPECT_FALSE(parallelogram.contains(QPointF(99, 49.5)));
}

TEST_F(SharedViewsTest, PageControlDrawsItsDotPicturesAndCopesWithoutThem)
{
    DefaultPageControl control;
    EXPECT_EQ(control.activeImage().name(), QStringLiteral("pageControlSelectedDot"));
    EXPECT_EQ(control.inactiveImage().name(), QStringLiteral("pageControlUnselectedDot"));
    EXPECT_FALSE(control.clipsToBounds());
    control.resize(200, 30);
    control.setNumberOfPages(4);
    // A page past the end is clamped to the last one, index 3 of 4.
    control.setCurrentPage(9);
    EXPECT_EQ(control.currentPage(), 3);
    EXPECT_EQ(control.indicatorRect(0).size(), QSizeF(10, 10));

    // Deleting the bundle's images and relaunching leaves the control without pictures. It then
    // uses 7-point dots instead of the pictures' 10.
    ASSERT_TRUE(QDir(QDir(bundleDir()).filePath(QStringLiteral("images"))).removeRecursively());
    relaunch();
    DefaultPageControl plain;
    EXPECT_TRUE(plain.activeImage().isNull());
    plain.resize(200, 30);
    plain.setNumberOfPages(4);
    EXPECT_EQ(plain.indicatorRect(0).size(), QSizeF(7, 7));
}

TEST_F(SharedViewsTest, BackgroundImageLiesBehindEverythingAndFillsTheScreen)
{
    auto *screen = new DefaultViewController;
    auto *label = new QLabel(QStringLiteral("on top"), screen);
    showInWindow(screen);
    screen->addBackgroundImage();
    auto *background = screen->findChild<ImageView *>(QStringLiteral("backgroundImageView"));
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(screen->backgroundColor(), QColor(0x33, 0xDD, 0xC2));
    // A lower child index means the view is painted earlier, so the background lies beneath the
    // label.
    EXPECT_EQ(screen->children().indexOf(background) < screen->children().indexOf(label), true);
    EXPECT_EQ(background->geometry(), screen->rect());
    EXPECT_EQ(background->contentMode(), ImageView::ContentMode::ScaleToFill);
    EXPECT_FALSE(background->image().isNull());
    EXPECT_TRUE(screen->isLightAppearanceForced());
}

TEST_F(SharedViewsTest, AlertHasTheAttentionTitleTheMessageAndOneOkThatCloses)
{
    // The translation file is written before the language is selected, so the alert title is read
    // from it.
    putBundleFile(QStringLiteral("translations/TranslateDE.json"),
                  R"({"translateArray":{"attention":"Achtung"}})");
    Defaults::setSelectedAppTranslate(QStringLiteral("DE"));
    auto *screen = new DefaultViewController;
    showInWindow(screen);
    AlertController *alert = showAlert(QStringLiteral("Pick a pack"), screen);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(screen->presentedViewController(), alert);
    EXPECT_EQ(alert->title(), QStringLiteral("Achtung"));
    EXPECT_EQ(alert->findChild<QLabel *>(QStringLiteral("alertTitleLabel"))->text(),
              alert->title());
    EXPECT_EQ(alert->findChild<QLabel *>(QStringLiteral("alertMessageLabel"))->text(),
              QStringLiteral("Pick a pack"));
    ASSERT_EQ(alert->actions().size(), 1);
    EXPECT_EQ(alert->actions().first().title, QStringLiteral("OK"));
    EXPECT_EQ(alert->actions().first().style, AlertController::Action::Style::Default);
    settle();
    // settle finishes the presentation animations, and the screen beneath must still count as
    // appeared.
    EXPECT_TRUE(screen->isAppeared()) << "an alert leaves the screen beneath it on screen";

    // The single action's button is found by its indexed name, and clicking it dismisses the
    // alert.
    alert->findChild<Button *>(QStringLiteral("alertAction0"))->click();
    settle();
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

TEST_F(SharedViewsTest, ScreenGlobalsAreReadOnceFromTheDevice)
{
    Device::current().setModel(QStringLiteral("iPhone SE (2nd generation)"));
    // The values come from the model in place at the first read, so changing the model afterwards
    // leaves the width as it was.
    EXPECT_DOUBLE_EQ(screenWidth(), 375);
    EXPECT_DOUBLE_EQ(screenHeight(), 667);
    Device::current().setModel(QStringLiteral("iPhone 14"));
    EXPECT_DOUBLE_EQ(screenWidth(), 375);
    // mainStoryboard returns the same object as looking up "Main" by name.
    EXPECT_EQ(&mainStoryboard(), &Storyboard::named(QStringLiteral("Main")));
    EXPECT_EQ(mainStoryboard().name(), QStringLiteral("Main"));
}

} // namespace
} // namespace vexlo::testing
