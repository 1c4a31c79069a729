/*
 * Measures how card texts lay out on the game's real card view, which is built offscreen for one
 * device. narrowestCardProfile installs a throwaway environment for each device profile to compare
 * card widths, and leaves none installed. The constructor needs an environment already installed
 * for the chosen device, because it reads the card size and builds the view from it. fit measures
 * a text two ways. Its own word-wrapped layout in the label's font gives the line count and the
 * widest line, and the label's shrink decision gives keepsSize.
 */
#include "CardFit.h"

#include "core/Device.h"
#include "core/Environment.h"
#include "game/CardTextView.h"
#include "game/CardTitleLabel.h"
#include "game/GameViewController.h"
#include "ui/Fonts.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>

namespace vexlo::contentcheck {
namespace {

// Nothing the measurement does needs its deferred work run.
class IdleScheduler final : public Scheduler
{
public:
    using Scheduler::after;
    // Time stays at 0. after and background drop their task, so no queued work runs while a card
    // is measured.
    double now() const override { return 0.0; }
    void after(double, Task) override {}
    void background(Task) override {}
};

// Answers every draw with 0, so each draw made during measurement gives the same answer.
class NoRandom final : public RandomSource
{
public:
    std::uint32_t uniform(std::uint32_t) override { return 0; }
};

} // namespace

DeviceProfile CardFit::narrowestCardProfile(const QString &dataDirectory,
                                            const QString &bundleDirectory)
{
    std::optional<DeviceProfile> narrowest;
    double narrowestWidth = 0.0;
    for (const DeviceProfile &profile : DeviceProfile::all()) {
        // Each profile gets a new environment, because one that is reused would keep the screen
        // size it read first, even after the model changes.
        Environment::install(std::make_unique<Environment>(dataDirectory, bundleDirectory,
                                                           std::make_unique<IdleScheduler>(),
                                                           std::make_unique<NoRandom>()));
        Device::current().setModel(profile.name);
        const double width = GameViewController::cardSize().width();
        // Only a strictly smaller width replaces the current choice, so on equal widths the
        // profile that comes first in DeviceProfile::all() is kept.
        if (!narrowest || width < narrowestWidth) {
            narrowest = profile;
            narrowestWidth = width;
        }
    }
    // Uninstalls the last scan environment. The caller must install its own environment before it
    // builds a CardFit.
    Environment::install(nullptr);
    return *narrowest;
}

CardFit::CardFit()
{
    const QSizeF size = GameViewController::cardSize();
    // The game screen places its cards with the same rounding.
    card = std::make_unique<CardTextView>(QRectF(0.0, 0.0, size.width(), size.height()).toRect());
    // Forces the layout now, so the title label has its final frame, font and line limit before
    // they are read below.
    card->setNeedsLayout();
    card->layoutIfNeeded();

    const CardTitleLabel &label = *card->titleLabel;
    cardMeasure.cardWidth = size.width();
    cardMeasure.cardHeight = size.height();
    cardMeasure.labelWidth = label.width();
    cardMeasure.labelHeight = label.height();
    cardMeasure.font = label.font();
    cardMeasure.namedFontAvailable = isNamedFontAvailable(FontName::museoSans700);
    cardMeasure.lineHeight = QFontMetricsF(label.font()).lineSpacing();
    cardMeasure.maxLines = label.numberOfLines();
}

CardFit::~CardFit() = default;

CardFit::Result CardFit::fit(const QString &text) const
{
    // Wrapped as the label wraps: at word boundaries, a line break in the text kept.
    QString prepared = text;
    // QTextLayout breaks lines at QChar::LineSeparator, so a newline in the text still starts a
    // new line, as it does in the label.
    prepared.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(prepared, cardMeasure.font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    Result result;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Every line is offered the label's width. A single word longer than that still stays
        // whole on one line, and its naturalTextWidth then exceeds labelWidth, which the widest
        // check catches.
        line.setLineWidth(cardMeasure.labelWidth);
        ++result.lines;
        result.widest = std::max(result.widest, line.naturalTextWidth());
    }
    layout.endLayout();

    // The label's own answer: it keeps the natural size only when the text fits its bounds.
    CardTitleLabel &label = *card->titleLabel;
    label.setText(text);
    // The label picks a smaller font when the text overflows, so an unchanged font means it kept
    // its natural size.
    result.keepsSize = label.fittedFont() == label.font();
    // There is half a point of slack over the label width. A widest line of 250.4 against a
    // 250-wide label still fits; 250.6 does not.
    result.fits = result.keepsSize && result.lines <= cardMeasure.maxLines &&
                  result.widest <= cardMeasure.labelWidth + 0.5;
    return result;
}

} // namespace vexlo::contentcheck
