#pragma once

#include "views/View.h"

#include <QPointer>

#include <functional>

class QLabel;

namespace vexlo {

class Button;
class ImageView;
class PackData;

// One row of the menu's pack lists: the pack's name, its tick and a thin line below. The
// tick button (its tag is the row) reports through `selectAction`; a tap elsewhere on the
// row, or Return or Space while the row has the keyboard focus, reports through `tapped`.
// A row can carry a second, muted line under the name ("subtitleLabel").
// Children: "titleLabel", "subtitleLabel", "selectedImageView", "separator", "actionButton".
class MenuCategoryTableViewCell : public View
{
    Q_OBJECT

public:
    explicit MenuCategoryTableViewCell(QWidget *parent = nullptr);

    static constexpr const char *reuseIdentifier = "menuCategoryTableViewCell";

    QPointer<ImageView> selectedImageView;
    QPointer<QLabel> titleLabel;
    QPointer<QLabel> subtitleLabel;
    QPointer<ImageView> separator;
    QPointer<Button> actionButton;
    std::function<void(int row)> selectAction;

    // Shows the pack: its name upper-cased and its tick.
    void configure(const PackData &pack);
    // The tick button's action: `selectAction` with the button's tag.
    void selectedButtonPress();
    // The second line; empty hides it.
    void setSubtitle(const QString &text);
    bool isTicked() const { return ticked; }

Q_SIGNALS:
    void tapped();

protected:
    void layoutSubviews() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void loadLayout();
    void fitTitle();

    bool ticked = false;
    bool pressed = false;
    // The title and width the label's font was last fitted to: a table reloads and lays
    // out its rows again and again with the same names.
    QString fittedText;
    double fittedWidth = -1.0;
};

} // namespace vexlo
