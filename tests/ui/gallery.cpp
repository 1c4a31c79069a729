// Renders every shared view piece offscreen to PNG, so that a person can look at them:
//     ui_gallery <folder>
// Without a folder it renders into a temporary one and only checks that every picture
// came out (the test suite runs it that way).

#include "ManualClock.h"
#include "OffscreenApplication.h"
#include "TestRandom.h"
#include "core/Device.h"
#include "core/Environment.h"
#include "screens/AlertController.h"
#include "screens/AppSettingsController.h"
#include "screens/ImagePickerController.h"
#include "screens/ShareSheetController.h"
#include "screens/Window.h"
#include "ui/ArcView.h"
#include "ui/ButtonTitles.h"
#include "ui/CustomNavigationBar.h"
#include "ui/DefaultButton.h"
#include "ui/DefaultPageControl.h"
#include "ui/DefaultViewController.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/ParallelogramView.h"
#include "ui/SegmentedSwitch.h"
#include "ui/StandardShadow.h"
#include "views/Button.h"

#include "Screenshot.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>

using namespace vexlo;

namespace {

// Folder every picture is written to: the one given on the command line, or a gallery folder
// inside the temporary directory that main creates.
QString outputDir;
// Counts pictures that could not be written; main succeeds only when this stays zero.
int failures = 0;
// Borrowed from the environment main installs, which owns the clock; every save() advances it so
// that timed work can run.
testing::ManualClock *manualClock = nullptr;

// Shows the widget and lets two seconds of manual-clock time pass, so that presentations and
// animations started by showing or presenting can play out. It then writes name.png into outputDir
// on a transparent background, and counts a failed write rather than stopping.
void save(QWidget *widget, const QString &name)
{
    widget->show();
    manualClock->advance(2.0);
    if (!testing::writeScreenshot(widget, QDir(outputDir).filePath(name + QStringLiteral(".png")), Qt::transparent))
        ++failures;
}

// A sheet of one colour on which pieces are laid out by hand.
std::unique_ptr<View> sheet(QSize size, const QColor &color)
{
    // The caller owns the returned sheet, and pieces are created with it as their Qt parent, so
    // all of them are deleted together when the sheet goes out of scope at the end of each render
    // function.
    auto view = std::make_unique<View>();
    view->resize(size);
    view->setBackgroundColor(color);
    return view;
}

QLabel *caption(QWidget *parent, const QString &text, QPoint at,
                const QColor &color = QColor(0x1B, 0x1B, 0x1F))
{
    // The explicit show() matters when the parent is already visible, as in renderSwitches after
    // page->show(): a child added to a visible widget stays hidden until it is shown, whereas
    // children added earlier appear with their parent.
    auto *label = new QLabel(text, parent);
    label->setFont(systemFont(11, QFont::DemiBold));
    // The text colour goes through the label palette's WindowText role; by default it is a
    // near-black.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->move(at);
    label->adjustSize();
    label->show();
    return label;
}

void renderPalette()
{
    auto page = sheet({390, 150}, Qt::white);
    const std::pair<const char *, QColor> swatches[] = {
        {"turquoise", turquoiseColor()},
        {"navy", navyColor()},
        {"light gray", lightGrayColor()},
        {"gray (bad hex)", colorFromHex(QStringLiteral("33DDC"))}};
    // Swatches are 80 wide with a 12-point gap, so x runs 16, 108, 200, 292 and the last swatch
    // ends at 372, inside the 390-wide sheet; each caption sits 8 below its swatch.
    int x = 16;
    for (const auto &[name, color] : swatches) {
        auto *swatch = new View(page.get());
        swatch->setGeometry(x, 16, 80, 80);
        swatch->setBackgroundColor(color);
        swatch->setCornerRadius(14);
        swatch->setBorderWidth(1);
        swatch->setBorderColor(QColor(0, 0, 0, 30));
        caption(page.get(), QString::fromUtf8(name), {x, 104});
        x += 92;
    }
    save(page.get(), QStringLiteral("palette"));
}

void renderBars()
{
    auto page = sheet({390, 520}, lightGrayColor());
    int y = 0;
    // Each bar is built with the given model already set on the shared Device, so updateBarHeight
    // runs for that model. The bar starts 10 high, and y then moves down by whatever height it
    // ends with plus a 24-point gap.
    auto addBar = [&](const QString &model, const std::function<void(CustomNavigationBar *)> &look,
                      const QString &title) {
        Device::current().setModel(model);
        auto *bar = new CustomNavigationBar(page.get());
        bar->setGeometry(0, y, 390, 10);
        bar->updateBarHeight();
        bar->titleLabel()->setText(title);
        // The look is applied after the height and title are set, so each lambda only has to set
        // buttons, colours and shadow.
        look(bar);
        y += bar->height() + 24;
    };
    addBar(
        QStringLiteral("iPhone 11"),
        [](CustomNavigationBar *bar) {
            bar->setBackArrow();
            bar->addShadow();
        },
        QStringLiteral("ПРАВИЛА"));
    addBar(
        QStringLiteral("iPhone SE (2nd generation)"),
        [](CustomNavigationBar *bar) {
            bar->setLeftButtonBordered(true);
            bar->leftButton()->setTitle(QStringLiteral("EN"), Button::State::Normal);
            bar->leftButton()->setTitleColor(Qt::white, Button::State::Normal);
            bar->leftButton()->setTitleFont(namedFont(FontName::bloggerSansBold, 16));
            bar->addShadow();
        },
        QStringLiteral("SETTINGS"));
    addBar(
        QStringLiteral("iPhone 14"),
        [](CustomNavigationBar *bar) {
            bar->setBackgroundColor(Qt::white);
            bar->setBlackBackArrow();
            bar->setOtherAppsButton();
        },
        QStringLiteral("VEXLO"));
    addBar(
        QStringLiteral("iPhone 14"), [](CustomNavigationBar *bar) { bar->setBackArrow(); },
        QStringLiteral("ESPRESSIONI"));
    // Leaves the shared Device on one known model for the renders that follow, since addBar
    // changes it for each bar.
    Device::current().setModel(QStringLiteral("iPhone 14"));
    save(page.get(), QStringLiteral("navigation_bars"));
}

void renderButtons()
{
    auto page = sheet({390, 300}, Qt::white);
    // Buttons stack 24 apart, so y runs 24, 88, 172 and ends the loop at 224; the third button,
    // 100 wide at x 145, is centred on the 390-wide sheet (145 + 50 = 195).
    const int heights[] = {40, 60, 28};
    const char *titles[] = {"PLAY", "РАЗРЕШИТЬ УВЕДОМЛЕНИЯ", "OK"};
    int y = 24;
    for (int i = 0; i < 3; ++i) {
        auto *button = new DefaultButton(page.get());
        setTitleForAllStates(QString::fromUtf8(titles[i]), button);
        button->setGeometry(i == 2 ? 145 : 40, y, i == 2 ? 100 : 310, heights[i]);
        y += heights[i] + 24;
    }
    auto *disabled = new DefaultButton(page.get());
    setTitleForAllStates(QStringLiteral("DISABLED"), disabled);
    disabled->setGeometry(40, y, 310, 44);
    disabled->setEnabled(false);
    auto *shadowed = new DefaultButton(page.get());
    setTitleForAllStates(QStringLiteral("WITH SHADOW"), shadowed);
    shadowed->setGeometry(40, y + 60, 310, 50);
    addStandardShadow(shadowed, turquoiseColor());
    // The sheet grows to fit what was added: the shadowed button spans 284 to 334, and y + 140 =
    // 364 leaves 30 below it for the shadow.
    page->resize(390, y + 140);
    save(page.get(), QStringLiteral("buttons"));
}

void renderShapesAndDots()
{
    auto page = sheet({390, 330}, navyColor());
    auto *arc = new ArcView(page.get());
    arc->setGeometry(20, 20, 350, 120);
    auto *parallelogram = new ParallelogramView(page.get());
    parallelogram->setGeometry(40, 170, 310, 60);
    // The caption is parented to the parallelogram, so {140, 18} is inside the shape; changing the
    // font after caption() has sized the label needs adjustSize again.
    auto *label = caption(parallelogram, QStringLiteral("18+"), {140, 18}, navyColor());
    label->setFont(namedFont(FontName::museoSans900, 20));
    label->adjustSize();
    auto *dots = new DefaultPageControl(page.get());
    dots->setGeometry(95, 260, 200, 30);
    dots->setNumberOfPages(4);
    dots->setCurrentPage(1);
    save(page.get(), QStringLiteral("shapes_and_page_control"));
}

SegmentedSwitch *addSwitch(QWidget *parent, QRect frame, const QStringList &titles)
{
    auto *sw = new SegmentedSwitch(parent);
    // Titles go into the public field before the geometry is set and the switch is shown.
    sw->itemTitles = titles;
    sw->setGeometry(frame);
    // Needed for the switches added after page->show() in renderSwitches, as with caption().
    sw->show();
    return sw;
}

void renderSwitches()
{
    auto page = sheet({390, 380}, Qt::white);
    caption(page.get(), QStringLiteral("default"), {20, 8});
    addSwitch(page.get(), {20, 28, 350, 36},
              {QStringLiteral("Item1"), QStringLiteral("Item2"), QStringLiteral("Item3")});

    caption(page.get(), QStringLiteral("menu: two items, no gradient, turquoise thumb"), {20, 80});
    // The menu style is set field by field after construction, and then item 1 is selected with
    // false passed to selectItemAt.
    auto *menu = addSwitch(page.get(), {20, 100, 350, 44},
                           {QStringLiteral("ВЫСКАЗЫВАНИЯ"), QStringLiteral("НАКАЗАНИЯ")});
    menu->useGradient = false;
    menu->thumbColor = turquoiseColor();
    menu->containerBackgroundColor = Qt::white;
    menu->defaultTextFont = namedFont(FontName::museoSans700, 13);
    menu->selectedTextFont = namedFont(FontName::museoSans700, 13);
    menu->allowDrag = false;
    menu->selectItemAt(1, false);

    caption(page.get(), QStringLiteral("dragged between items 1 and 2"), {20, 160});
    auto *dragged = addSwitch(
        page.get(), {20, 180, 350, 40},
        {QStringLiteral("A"), QStringLiteral("Much longer title"), QStringLiteral("Mid")});
    // Shown before the simulated touches, so the drag acts on the switch as it is displayed.
    page->show();
    // Touches down on the first title and moves to halfway between the centres of the second and
    // third titles, at y 20, the middle of the 40-high switch, so the picture catches the thumb
    // between two items.
    dragged->touchesBegan(dragged->labelFrame(0).center());
    dragged->touchesMoved(
        {(dragged->labelFrame(1).center().x() + dragged->labelFrame(2).center().x()) / 2, 20});

    caption(page.get(), QStringLiteral("no item selected"), {20, 236});
    auto *none =
        addSwitch(page.get(), {20, 256, 350, 36}, {QStringLiteral("Uno"), QStringLiteral("Due")});
    none->setNoItemSelected(true);

    caption(page.get(), QStringLiteral("titles wider than the slots: the switch widens"),
            {20, 308});
    // A 120-wide frame for two long titles; the caption above says the switch widens to fit them.
    addSwitch(page.get(), {20, 328, 120, 30},
              {QStringLiteral("Aussagen"), QStringLiteral("Strafen")});
    save(page.get(), QStringLiteral("segmented_switches"));
}

void renderScreenAndAlert()
{
    // The window lives on the stack and the screen, bar and button are handed to it, so all of
    // them are gone when this function returns.
    Window window;
    auto *screen = new DefaultViewController;
    window.setRootViewController(screen);
    screen->addBackgroundImage();
    auto *bar = new CustomNavigationBar(screen);
    // As in renderBars, the bar starts 10 high and updateBarHeight decides its final height.
    bar->setGeometry(0, 0, window.width(), 10);
    bar->updateBarHeight();
    bar->setBackArrow();
    bar->titleLabel()->setText(QStringLiteral("ВЫБОР ЯЗЫКА"));
    bar->addShadow();
    auto *button = new DefaultButton(screen);
    setTitleForAllStates(QStringLiteral("PLAY"), button);
    // Placed 120 above the bottom of the window, with 40-point margins on both sides.
    button->setGeometry(40, window.height() - 120, window.width() - 80, 56);
    addStandardShadow(button, QColor(0, 0, 0, 60));
    window.makeKeyAndVisible();
    save(&window, QStringLiteral("screen_with_background"));

    auto *alert = new AlertController(QStringLiteral("Внимание"),
                                      QStringLiteral("Выберите хотя бы один пакет высказываний."));
    alert->addAction({QStringLiteral("OK"), AlertController::Action::Style::Default, nullptr});
    // Presented animated on the screen already captured, and save() then gives the presentation
    // two seconds of clock time, so the second picture shows the alert over the screen.
    screen->present(alert, true);
    save(&window, QStringLiteral("alert"));
}

// The platform's own sheets and pages, as the game's screens present them.
void renderSystemScreens()
{
    Window window;
    auto *screen = new DefaultViewController;
    window.setRootViewController(screen);
    screen->addBackgroundImage();
    // The window is made key before anything is presented; showForKeyWindow further down is called
    // without naming a window.
    window.makeKeyAndVisible();

    screen->present(new ShareSheetController(QStringLiteral("Я никогда не пел в караоке до утра."),
                                             QUrl(QStringLiteral("https://example.com/vexlo"))),
                    true);
    save(&window, QStringLiteral("share_sheet"));
    // Each sheet is dismissed without animation, and the clock then moves one more second before
    // the next is presented, so that the next one starts from the bare screen.
    screen->dismiss(false);
    manualClock->advance(1.0);

    AppSettingsController::showForKeyWindow();
    save(&window, QStringLiteral("settings_page"));
    screen->dismiss(false);
    manualClock->advance(1.0);

    screen->present(new ImagePickerController, true);
    save(&window, QStringLiteral("camera_picker"));
}

void renderFonts()
{
    auto page = sheet({390, 200}, Qt::white);
    int y = 16;
    // Four fonts, one line each, 40 apart from y 16 to 136 on the 200-high sheet; these labels
    // need no show() because the sheet is not shown yet.
    for (const QString &name : {FontName::museoSans700, FontName::museoSans900,
                                FontName::bloggerSansBold, FontName::helveticaNeueLight}) {
        auto *label =
            new QLabel(name + QStringLiteral("  Съешь же ещё этих булок · Spiel"), page.get());
        label->setFont(namedFont(name, 16));
        label->move(16, y);
        label->adjustSize();
        y += 40;
    }
    save(page.get(), QStringLiteral("fonts"));
}

} // namespace

int main(int argc, char **argv)
{
    // Constructed first; every widget below is created while it exists.
    vexlo::testing::OffscreenApplication app(argc, argv);

    // The temporary directory always holds the environment's data folder, and holds the pictures
    // too when no folder is given; it is removed with them when main returns.
    QTemporaryDir temp;
    const bool keep = argc > 1;
    outputDir = keep ? QString::fromLocal8Bit(argv[1]) : temp.filePath(QStringLiteral("gallery"));
    QDir().mkpath(outputDir);
    // The raw pointer is taken before the unique_ptr is moved into the environment, because
    // scheduler is empty after the move; the Environment then owns the clock that manualClock
    // points to.
    auto scheduler = std::make_unique<testing::ManualClock>();
    manualClock = scheduler.get();
    // Installed before any render, with the data folder under temp, the VEXLO_RESOURCES path and
    // the test random source.
    Environment::install(std::make_unique<Environment>(
        temp.filePath(QStringLiteral("data")), QStringLiteral(VEXLO_RESOURCES),
        std::move(scheduler), std::make_unique<testing::TestRandom>()));

    renderPalette();
    renderBars();
    renderButtons();
    renderShapesAndDots();
    renderSwitches();
    renderScreenAndAlert();
    renderSystemScreens();
    renderFonts();

    // Uninstalled after the last render and before the pictures are counted.
    Environment::install(nullptr);
    // Counts the PNG files actually present in outputDir, not the number of save calls.
    const int pictures = int(QDir(outputDir).entryList({QStringLiteral("*.png")}).size());
    std::printf("%d pictures, %d failed\n", pictures, failures);
    // Eleven pictures are expected: palette, navigation_bars, buttons, shapes_and_page_control,
    // segmented_switches, screen_with_background, alert, share_sheet, settings_page, camera_picker
    // and fonts. The exit code is 1 if any write failed or the count differs.
    return failures == 0 && pictures == 11 ? 0 : 1;
}
