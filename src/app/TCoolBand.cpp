#include "app/TCoolBand.h"

TCoolBand::TCoolBand(const QString& designCaption, QWidget* parent)
    : QToolBar(parent), FDesignCaption(designCaption) {
    setAllowedAreas(Qt::TopToolBarArea);
    setFloatable(false);
}

void TCoolBand::SetBandWidth(int width) {
    FBandWidth = std::max(0, width);
    updateGeometry();
}

QSize TCoolBand::sizeHint() const {
    QSize hint = QToolBar::sizeHint();
    if (FBandWidth > 0) {
        hint.setWidth(std::max(FBandWidth, minimumSizeHint().width()));
    }
    return hint;
}
