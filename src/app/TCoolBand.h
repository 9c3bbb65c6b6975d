#pragma once

#include <QString>
#include <QToolBar>

// A band of the main window's tool-bar area (the cool bar clbMain): a tool bar that stays in
// the top area and asks for the width it was given last, so that a stored band width comes
// back. Its band name for the settings is its design caption, which a change of language does
// not touch.
class TCoolBand : public QToolBar {
    Q_OBJECT
public:
    // `designCaption` empty: a band without a caption ("TCoolBand" in the settings).
    TCoolBand(const QString& designCaption, QWidget* parent = nullptr);

    QString DesignCaption() const { return FDesignCaption; }

    // The width the band asks for; 0: its natural width.
    void SetBandWidth(int width);
    int BandWidth() const { return FBandWidth; }

    QSize sizeHint() const override;

private:
    QString FDesignCaption;
    int FBandWidth = 0;
};
