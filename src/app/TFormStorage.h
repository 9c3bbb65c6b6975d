#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QWidget;
class TXMLAppStorage;
struct TPlaceScreen;

// A form storage (fsSaver, fsPrefs): keeps a window's placement and a few stored properties in
// the settings store, under an element named after the window (its object name).
//
// A stored property "component.property" lives under the key "component_property". Restoring
// sets each property whose key exists and can be read; the others keep their value. The
// storage restores the window when it is first shown (unless it was restored before) and saves
// it once: on Save() (the window's allowed close) or, when that never came, on
// SaveIfNotSaved() from the window's destructor, while its controls still exist.
//
// User-interface thread only.
class TFormStorage : public QObject {
    Q_OBJECT
public:
    // `storage` may be null (nothing is then read or written).
    TFormStorage(QWidget& form, TXMLAppStorage* storage);

    using TIntGetter = std::function<int()>;
    using TIntSetter = std::function<void(int)>;
    using TBoolGetter = std::function<bool()>;
    using TBoolSetter = std::function<void(bool)>;
    // A property without a setter is saved but not restored.
    void AddInteger(const QString& property, TIntGetter get, TIntSetter set = {});
    void AddBoolean(const QString& property, TBoolGetter get, TBoolSetter set = {});

    // Placement first, then the stored properties.
    void RestoreFormPlacement();
    void SaveFormPlacement();
    void Save() { SaveFormPlacement(); }
    void SaveIfNotSaved();

    bool Restored() const { return FRestored; }
    bool Saved() const { return FSaved; }

    // The key of one of the window's values: "<window name>\<name>".
    QString KeyOf(const QString& name) const;

    // Integer and Boolean values below the window's element.
    int ReadInteger(const QString& name, int fallback) const;
    void WriteInteger(const QString& name, int value);

    // The screen as the placement keys describe it: the primary screen's size and pixels per
    // inch, and every attached screen.
    static TPlaceScreen CurrentScreen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TProperty {
        QString Name;
        TIntGetter GetInt;
        TIntSetter SetInt;
        TBoolGetter GetBool;
        TBoolSetter SetBool;
    };
    void RestorePlacement();
    void SavePlacement();

    QPointer<QWidget> FForm;
    TXMLAppStorage* FStorage;
    std::vector<TProperty> FProperties;
    bool FRestored = false;
    bool FSaved = false;
    bool FMinimizeOnShow = false;
};
