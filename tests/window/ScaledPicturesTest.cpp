#include "RealGameTest.h"
#include "game/CardTextView.h"
#include "game/CardTitleLabel.h"
#include "game/GameViewController.h"
#include "menu/MenuViewController.h"
#include "screens/AlertController.h"
#include "screens/NavigationController.h"
#include "screens/NotificationAuthorization.h"
#include "screens/Window.h"
#include "screens/WindowHost.h"

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace vexlo::testing {
namespace {

int luminance(QRgb pixel)
{
    return (qRed(pixel) * 299 + qGreen(pixel) * 587 + qBlue(pixel) * 114) / 1000;
}

// How far two pictures of one size are apart: the mean difference of their channels
// (0 to 255) and the share of pixels that differ by more than a third of the range.
struct Difference
{
    double mean = 0.0;
    double farShare = 0.0;
};

Difference difference(const QImage &a, const QImage &b)
{
    Difference d;
    qint64 sum = 0, far = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *ra = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int diff = std::abs(qRed(ra[x]) - qRed(rb[x])) +
                             std::abs(qGreen(ra[x]) - qGreen(rb[x])) +
                             std::abs(qBlue(ra[x]) - qBlue(rb[x]));
            sum += diff;
            far += diff > 3 * 85;
        }
    }
    const double pixels = double(a.width()) * a.height();
    d.mean = double(sum) / (3.0 * pixels);
    d.farShare = double(far) / pixels;
    return d;
}

// How sharp a picture is: the energy of the luminance steps between neighbours across. A
// blurred edge climbs in more, smaller steps, whose squares add up to less.
double sharpness(const QImage &image, const QRect &area)
{
    double sum = 0.0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = area.left() + 1; x <= area.right(); ++x) {
            const double step = luminance(row[x]) - luminance(row[x - 1]);
            sum += step * step;
        }
    }
    return sum;
}

// A shadow's edge on white in one column, going down from `from`: of its grey pixels, those
// whose luminance lies between a tenth and nine tenths of the way from the darkest to white,
// and how many of those repeat the one above exactly (a picture made at a lower scale and
// stretched repeats rows in steps).
struct Ramp
{
    int width = 0;
    int repeats = 0;
};

Ramp rampBelow(const QImage &image, int x, int from, int to)
{
    std::vector<int> column;
    for (int y = from; y < to && y < image.height(); ++y)
        if (const QRgb p = image.pixel(x, y); qRed(p) == qGreen(p) && qGreen(p) == qBlue(p))
            column.push_back(qRed(p));
    Ramp ramp;
    if (column.empty())
        return ramp;
    const int dark = *std::min_element(column.begin(), column.end());
    const double low = dark + 0.1 * (255 - dark), high = dark + 0.9 * (255 - dark);
    for (std::size_t i = 0; i < column.size(); ++i)
        if (column[i] > low && column[i] < high) {
            ++ramp.width;
            ramp.repeats += i > 0 && column[i] == column[i - 1];
        }
    return ramp;
}

// The real game in the desktop window at several sizes: each picture must be the 1:1
// picture scaled (the same layout, no text cut or moved), drawn at the window's own
// resolution. QT_SCALE_FACTOR=2 runs the same at a device pixel ratio of 2.
class ScaledPicturesTest : public RealGameTest, public ::testing::WithParamInterface<double>
{
protected:
    void SetUp() override
    {
        RealGameTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(useRealResources());
        NotificationAuthorization::shared().setPrompt([](auto answer) { answer(false); });
        ASSERT_NO_FATAL_FAILURE(launchAndShowMenu(QStringLiteral("en")));
    }

    // The desktop window's picture with the phone screen at `scale`, which fills it.
    QImage at(double scale, const char *name)
    {
        WindowHost *host = window->host();
        host->resize((QSizeF(window->size()) * scale).toSize());
        settle();
        EXPECT_NEAR(host->scale(), scale, 0.005);
        QImage picture = host->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (const QByteArray folder = qgetenv("VEXLO_SCALED_PICTURES"); !folder.isEmpty())
            picture.save(QStringLiteral("%1/%2-%3-dpr%4.png")
                             .arg(QString::fromLocal8Bit(folder), QLatin1String(name))
                             .arg(scale)
                             .arg(picture.devicePixelRatio()));
        return picture;
    }

    // The picture at the test's scale against the 1:1 picture scaled to its size.
    void expectScaledCopy(const char *name)
    {
        const double scale = GetParam();
        const QImage reference = at(1.0, name);
        const QImage picture = at(scale, name);
        const QImage expected =
            reference.scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const Difference d = difference(picture, expected);
        EXPECT_LT(d.mean, 6.0) << name << " at " << scale;
        EXPECT_LT(d.farShare, 0.02) << name << " at " << scale;
        // Drawn at its own resolution, not stretched: sharper than the stretched picture.
        // (Measured from one pixel per point: at two, a turned card resampled at either size
        // is too close to tell apart this way.)
        // Part by part, so that one blurred view among sharp ones shows.
        if (scale > 1.0 && reference.devicePixelRatio() == 1.0) {
            const QRect whole = picture.rect();
            const double total = sharpness(expected, whole);
            constexpr int parts = 6;
            for (int i = 0; i < parts; ++i)
                for (int j = 0; j < parts; ++j) {
                    const QRect part(whole.width() * i / parts, whole.height() * j / parts,
                                     whole.width() / parts, whole.height() / parts);
                    const double stretched = sharpness(expected, part);
                    if (stretched > total / 100.0) {
                        EXPECT_GT(sharpness(picture, part), stretched * 1.2)
                            << name << " at " << scale << ", part " << i << "," << j;
                    }
                }
        }
    }
};

TEST_P(ScaledPicturesTest, TheMenuIsItsOneToOnePictureScaled)
{
    expectScaledCopy("menu");
}

TEST_P(ScaledPicturesTest, ACardIsItsOneToOnePictureScaled)
{
    menu->playButtonPress();
    settle();
    // The notification question of the first game is turned down.
    if (ViewController *question = navigation->presentedViewController())
        question->dismiss(false);
    settle();
    expectScaledCopy("card");
}

TEST_P(ScaledPicturesTest, AnAlertIsItsOneToOnePictureScaled)
{
    auto *alert = new AlertController(
        QStringLiteral("Attention"),
        QStringLiteral("Choose at least one pack of statements and one of punishments"));
    alert->addAction({QStringLiteral("OK"), AlertController::Action::Style::Default, {}});
    navigation->present(alert, false);
    settle();
    expectScaledCopy("alert");
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledPicturesTest, ::testing::Values(0.75, 1.5, 2.0),
                         [](const ::testing::TestParamInfo<double> &info) {
                             return "x" + std::to_string(int(std::lround(info.param * 100)));
                         });

class ShadowEdgeTest : public ScaledPicturesTest
{};

// The shadow under the menu's bar, at 1:1 and at twice the size: its edge is twice as many
// pixels wide, no wider (not blurred again) and without the steps of a stretched picture.
TEST_F(ShadowEdgeTest, AShadowEdgeAtTwiceTheSizeIsTwiceAsWideAndSmooth)
{
    const QImage one = at(1.0, "shadow");
    const QImage two = at(2.0, "shadow");
    const double dpr = one.devicePixelRatio();
    // Down from the bar's bottom edge (116 points on this phone) to the switch below it, in
    // the middle of the window.
    const int x = int(window->width() / 2 * dpr);
    const Ramp single = rampBelow(one, x, int(112 * dpr), int(134 * dpr));
    const Ramp twice = rampBelow(two, 2 * x, int(2 * 112 * dpr), int(2 * 134 * dpr));
    ASSERT_GT(single.width, 2);
    EXPECT_GE(twice.width, 2 * single.width - 2);
    EXPECT_LE(twice.width, 2 * single.width + 2);
    EXPECT_LT(twice.repeats * 4, twice.width) << "a stretched shadow repeats its rows";
}

class TelevisionTest : public ScaledPicturesTest
{
protected:
    // The statement card on screen, once a first game has started.
    CardTextView *startGame()
    {
        menu->playButtonPress();
        settle();
        if (ViewController *question = navigation->presentedViewController())
            question->dismiss(false);
        settle();
        auto *game = qobject_cast<GameViewController *>(navigation->topViewController());
        if (!game || game->cardViews().isEmpty())
            return nullptr;
        return game->cardViews().last();
    }

    // How many device pixels tall the card's letters are drawn: the size of the font it
    // is drawn with (its em), and of its capitals.
    struct Letters
    {
        double em;
        double capitals;
    };
    // Where a rectangle of a card lies on the phone screen: the cards are turned on their
    // stage.
    QPolygonF onWindow(const CardTextView &card, const QRectF &rect) const
    {
        QPolygonF points = card.graphicsProxyWidget()->mapToScene(rect);
        const QWidget *stage = card.graphicsProxyWidget()->scene()->views().first()->viewport();
        for (QPointF &point : points)
            point = stage->mapTo(window, point);
        return points;
    }

    Letters letters(const CardTextView &card) const
    {
        const QFont font = card.titleLabel->fittedFont();
        const double points = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
        const double pixels = window->host()->scale() * window->host()->devicePixelRatio();
        return {points * pixels, QFontMetricsF(font).capHeight() * pixels};
    }
};

// A room reads the card from the sofa: on a screen of 1080 lines, the close-up (Ctrl+Plus)
// draws the card's text at least 40 pixels tall, the whole card in sight; the whole phone
// screen at full height draws it at about 23. P deals a punishment, whose button the
// close-up leaves out of sight, and the punishment shows in the close-up too.
TEST_F(TelevisionTest, TheCloseUpOfA1080LineScreenDrawsCardTextFortyPixelsTall)
{
    CardTextView *card = startGame();
    ASSERT_NE(card, nullptr);
    WindowHost *host = window->host();
    const double dpr = host->devicePixelRatio();
    host->resize((QSizeF(1920, 1080) / dpr).toSize());
    settle();
    const Letters whole = letters(*card);
    EXPECT_NEAR(whole.em, 18.0 * 1080 / window->height(), 0.5);

    QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::ControlModifier);
    QApplication::sendEvent(host, &plus);
    settle();
    ASSERT_TRUE(host->showsCloseUp());
    const Letters closeUp = letters(*card);
    EXPECT_GE(closeUp.em, 40.0);
    RecordProperty("em_pixels_whole", std::to_string(whole.em));
    RecordProperty("em_pixels_close_up", std::to_string(closeUp.em));
    RecordProperty("capital_pixels_close_up", std::to_string(closeUp.capitals));
    // The card, turned, with its corners in sight.
    const QRect viewport = host->viewport()->rect();
    for (const QPointF &corner : onWindow(*card, QRectF(card->rect())))
        EXPECT_TRUE(viewport.contains(host->mapFromScene(corner)));

    auto *game = qobject_cast<GameViewController *>(navigation->topViewController());
    QKeyEvent p(QEvent::KeyPress, Qt::Key_P, Qt::NoModifier);
    QApplication::sendEvent(game, &p);
    QKeyEvent released(QEvent::KeyRelease, Qt::Key_P, Qt::NoModifier);
    QApplication::sendEvent(game, &released);
    settle();
    ASSERT_FALSE(game->cardViews().isEmpty());
    CardTextView *punishment = game->cardViews().last();
    EXPECT_NE(punishment, card);
    EXPECT_TRUE(host->showsCloseUp());
    const QPolygonF middle = onWindow(*punishment, QRectF(punishment->rect().center(), QSizeF()));
    EXPECT_TRUE(viewport.contains(host->mapFromScene(middle.first())));
}

} // namespace
} // namespace vexlo::testing
