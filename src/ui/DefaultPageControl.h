#pragma once

#include "views/PageControl.h"

namespace vexlo {

// The page control of the rules walkthrough, drawn with the pictures
// "pageControlSelectedDot" (current page) and "pageControlUnselectedDot" (the others).
class DefaultPageControl : public PageControl
{
    Q_OBJECT

public:
    explicit DefaultPageControl(QWidget *parent = nullptr);

    const Image &activeImage() const { return active; }
    const Image &inactiveImage() const { return inactive; }
    // The control never clips its dots to its own bounds.
    bool clipsToBounds() const { return false; }

private:
    Image active;
    Image inactive;
};

} // namespace vexlo
