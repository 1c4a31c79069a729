#pragma once

#include "views/View.h"

#include <QColor>
#include <QPointF>
#include <QPointer>

#include <functional>
#include <optional>

namespace vexlo {

class CardEntity;
class CardTitleLabel;
class DefaultButton;
class Image;
class ImageView;
class Punish;
class Text;

// The playing card of the game screen: a white rounded card with a picture area, the
// card's text and a next button. The game screen creates one per dealt card, fills it once
// with `configureText` or `configurePunishment`, lays it on its card stage (which shows it
// tilted, with its shadow) and gives it a `nextAction`. The next button sends the card away
// to the left and then runs `nextAction`.
//
// Children: "contentView", "webViewContainer" (with "cardImageView" inside when a picture
// is shown), "titleLabel", "nextButton".
class CardTextView : public View
{
    Q_OBJECT
    Q_PROPERTY(QPointF center READ center WRITE setCenter)

public:
    explicit CardTextView(const QRect &frame = {}, QWidget *parent = nullptr);
    ~CardTextView() override;

    View *contentView = nullptr;
    QPointer<View> webViewContainer;
    QPointer<DefaultButton> nextButton;
    QPointer<CardTitleLabel> titleLabel;
    // Layout distances, in points: the next button's height and its distance from the
    // card's bottom, and the distance of the content from the card's top.
    double nextButtonHeightConstraint = 50.0;
    double nextButtonBottomConstraint = 20.0;
    double topConstraint = 24.0;
    std::function<void()> nextAction;

    // White card, rounded corners, the translated "onward" on the next button, the text in
    // "MuseoSansCyrl-700" 18, black, shrinking to fit five lines down to half its size.
    void setupCard();
    // `width` is the card's width; the picture is a square of side width - 128.
    void configureText(const CardEntity *text, double width);
    // As `configureText`, with the side "<X>" and the number "<A>" put in.
    void configurePunishment(const CardEntity *punish, double width);
    // The punishment's text with its markers replaced by one random side (the translated
    // "onLeft" or "onRight", lower-cased) and one random number from 2 to 7.
    static QString punishmentText(const QString &text);

    // Sends the card away and runs `nextAction`, once: a card whose next button was pressed
    // or that is leaving takes no more touches.
    void nextButtonPress();
    // Slides the card out by the left edge in 0.35 s and removes it. A card already
    // leaving keeps its course.
    void dismissCard();
    bool isDismissing() const { return dismissing; }
    // False once the next button was pressed or the card is on its way out: like a view in
    // flight on the phone, the card is then no longer hit by touches, which reach what lies
    // beneath it.
    bool takesTouches() const { return !nextPressed && !dismissing && !removed; }
    // Takes the card off its stage (or its parent) at once; it is deleted on the main queue.
    void removeFromSuperview();
    bool isRemoved() const { return removed; }

    // The centre of the untilted card in its stage's (or parent's) coordinates.
    QPointF center() const;
    void setCenter(const QPointF &point);
    // Degrees, clockwise, about the card's centre; shown when the card lies on a stage.
    double rotation() const { return rotationDegrees; }
    void setRotation(double degrees);
    // The standard shadow of the card's layer, in this colour; drawn by the stage.
    const std::optional<QColor> &layerShadowColor() const { return shadowColor; }
    void setLayerShadow(const QColor &color);

    // The name part of a picture name with a four-character suffix (".svg", ".png").
    static QString pictureBaseName(const QString &img);

    static constexpr double animationDuration = 0.35;
    static constexpr double pictureInset = 128.0;

Q_SIGNALS:
    // The card looks different: filled, resized, or its button pressed or released.
    void contentChanged();

protected:
    void layoutSubviews() override;

private:
    void loadLayout();
    void choosePicture(const QString &img, double width);
    void loadSvgImage(const QString &img, double width);
    void loadPngImage(const QString &img, double width);
    void showEmptyCardImage(double width);
    void showPicture(const QString &path, double width);
    void addPicture(const Image &picture, double width);
    void clearPicture();

    double rotationDegrees = 0.0;
    std::optional<QColor> shadowColor;
    bool nextPressed = false;
    bool dismissing = false;
    bool removed = false;
};

} // namespace vexlo
