#include "app/TCoolBand.h"

#include <algorithm>

TCoolBand::TCoolBand(const QString& designCaption, QWidget* parent)
    : QToolBar(parent), FDesignCaption(designCaption) {
    setAllowedAreas(Qt::TopToolBarArea);
    setFloatable(false);
}

void TCoolBand::SetBandWidth(int width) {
    // A stored width beyond any screen is nonsense; it would only make the band ask for it.
    FBandWidth = std::clamp(width, 0, 16384);
    updateGeometry();
}

QSize TCoolBand::sizeHint() const {
    QSize hint = QToolBar::sizeHint();
    if (FBandWidth > 0) {
        hint.setWidth(std::max(FBandWidth, minimumSizeHint().width()));
    }
    return hint;
}
