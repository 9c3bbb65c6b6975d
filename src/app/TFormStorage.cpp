/*
 * Ties a window's placement and its registered properties to the settings store. The constructor
 * puts an event filter on the window; its first Show event runs RestoreFormPlacement(), which
 * applies the placement and then passes the stored values to the setters in FProperties. Saving
 * goes the other way, through the getters. TPlacement works out the placement from the keys and a
 * screen description, while the code here converts rectangles and applies the outcome to the
 * widget. Properties have to be added before the window is first shown, or the restore passes them
 * by.
 */
#include "app/TFormStorage.h"

#include "app/TXMLAppStorage.h"
#include "prefs/TPlacement.h"
#include "prefs/TSettingsKey.h"
#include "prefs/TSettingsValue.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cmath>

namespace {

// The right and bottom edges lie one past the last pixel: left 10 and width 100 give 110, where
// QRect::right() would give 109.
TPlaceRect ToPlace(const QRect& r) {
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

} // namespace

// The window is the QObject parent, so the storage object is deleted with it. `storage` is kept as
// a plain pointer and has to stay alive as long as values may be read or saved.
TFormStorage::TFormStorage(QWidget& form, TXMLAppStorage* storage)
    : QObject(&form), FForm(&form), FStorage(storage) {
    form.installEventFilter(this);
}

// The Boolean pair stays empty: restoring and saving tell the type of a property by which of its
// functions is set.
void TFormStorage::AddInteger(const QString& property, TIntGetter get, TIntSetter set) {
    FProperties.push_back({property, std::move(get), std::move(set), {}, {}});
}

void TFormStorage::AddBoolean(const QString& property, TBoolGetter get, TBoolSetter set) {
    FProperties.push_back({property, {}, {}, std::move(get), std::move(set)});
}

// The object name is read on every call, so it must be set before the first restore and stay the
// same until the save, or the two use different keys.
QString TFormStorage::KeyOf(const QString& name) const {
    return FForm->objectName() + QLatin1Char('\\') + name;
}

int TFormStorage::ReadInteger(const QString& name, int fallback) const {
    return FStorage ? FStorage->ReadInteger(KeyOf(name), fallback) : fallback;
}

void TFormStorage::WriteInteger(const QString& name, int value) {
    if (FStorage) {
        FStorage->WriteInteger(KeyOf(name), value);
    }
}

// Without a primary screen the description keeps its default values.
TPlaceScreen TFormStorage::CurrentScreen() {
    TPlaceScreen screen;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) {
        return screen;
    }
    screen.Width = primary->geometry().width();
    screen.Height = primary->geometry().height();
    // Rounded, not cut off: 95.6 dots per inch count as 96.
    screen.PixelsPerInch = static_cast<int>(std::lround(primary->logicalDotsPerInch()));
    screen.PrimaryAvailable = ToPlace(primary->availableGeometry());
    for (const QScreen* s : QGuiApplication::screens()) {
        screen.Screens.push_back(ToPlace(s->geometry()));
    }
    return screen;
}

// FRestored is set before anything can return, so even a call that finds no storage counts as the
// restore, and a call made before the first show replaces the automatic one.
void TFormStorage::RestoreFormPlacement() {
    FRestored = true;
    if (!FStorage || !FForm) {
        return;
    }
    RestorePlacement();
    for (const TProperty& p : FProperties) {
        // For a window named "main", the property "splitter.width" is looked up as
        // "main\splitter_width".
        const std::optional<std::string> text = FStorage->Document().Read(
            KeyOf(QString::fromStdString(TSettingsKey::PropertyKey(p.Name.toStdString())))
                .toStdString());
        if (!text) {
            continue;
        }
        if (p.SetInt) {
            // A value that cannot be read is skipped without a message.
            if (const auto value = TSettingsValue::ReadInt(*text)) {
                p.SetInt(*value);
            }
        } else if (p.SetBool) {
            // Unlike an integer, a Boolean is set whatever its text is, to the value ReadBool()
            // makes of it.
            p.SetBool(TSettingsValue::ReadBool(*text));
        }
    }
}

void TFormStorage::RestorePlacement() {
    QWidget& form = *FForm;
    // The size goes along with the pointer because a string_view need not end in a null character.
    const TPlacement::TReader read = [this](std::string_view key) {
        return FStorage->Document().Read(
            KeyOf(QString::fromUtf8(key.data(), qsizetype(key.size()))).toStdString());
    };
    const QRect g = form.geometry();
    const TPlaceScreen screen = CurrentScreen();
    const TPlacementResult r = TPlacement::Restore(read, screen, ToPlace(g));
    if (r.Place) {
        form.setGeometry(r.Normal.Left, r.Normal.Top, r.Normal.Width(), r.Normal.Height());
    } else if (r.Show == TShowState::Maximized && !form.isVisible() &&
               !form.testAttribute(Qt::WA_Moved) && screen.PrimaryAvailable.Width() > 0) {
        // Maximized before the desktop ever placed it, the window would keep the corner of
        // the screen as its normal place, with its title bar above the screen once restored.
        const TPlaceRect centred = TPlacement::Centre(ToPlace(g), screen.PrimaryAvailable);
        form.setGeometry(centred.Left, centred.Top, centred.Width(), centred.Height());
    }
    // Only a main window is really minimized; any other window saved as minimized comes back in
    // its normal state.
    const bool mainWindow = form.inherits("QMainWindow");
    switch (r.Show) {
    case TShowState::Maximized:
        // Only the minimized and maximized bits are touched, so other state flags of the window
        // survive.
        form.setWindowState((form.windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        break;
    case TShowState::Minimized:
        // Shown normal first; then the program goes to the task bar.
        form.setWindowState(form.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
        // A window not yet visible cannot be minimized here, as the show under way would follow;
        // eventFilter() does it after the Show event.
        FMinimizeOnShow = mainWindow;
        if (mainWindow && form.isVisible()) {
            form.showMinimized();
            FMinimizeOnShow = false;
        }
        break;
    case TShowState::Normal:
        form.setWindowState(form.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
        break;
    }
}

// Every direct call writes again; only SaveIfNotSaved() looks at FSaved.
void TFormStorage::SaveFormPlacement() {
    FSaved = true;
    if (!FStorage || !FForm) {
        return;
    }
    SavePlacement();
    for (const TProperty& p : FProperties) {
        const QString key =
            KeyOf(QString::fromStdString(TSettingsKey::PropertyKey(p.Name.toStdString())));
        if (p.GetInt) {
            FStorage->WriteInteger(key, p.GetInt());
        } else if (p.GetBool) {
            FStorage->WriteBoolean(key, p.GetBool());
        }
    }
}

void TFormStorage::SavePlacement() {
    QWidget& form = *FForm;
    TPlacementState state;
    // Minimized is asked first because a window minimized while maximized carries both flags. It
    // is saved as Minimized, yet isMaximized() below still holds and records the corner too.
    if (form.isMinimized()) {
        state.Show = TShowState::Minimized;
    } else if (form.isMaximized()) {
        state.Show = TShowState::Maximized;
    }
    QRect normal = form.geometry();
    // While minimized or maximized, geometry() is not the place to return to; normalGeometry() is,
    // provided Qt knows one.
    if (state.Show != TShowState::Normal && form.normalGeometry().isValid()) {
        normal = form.normalGeometry();
    }
    state.Normal = ToPlace(normal);
    if (form.isMaximized()) {
        state.MaxX = form.geometry().left();
        state.MaxY = form.geometry().top();
    }
    TPlacement::Save(
        [this](std::string_view key, std::string_view value) {
            FStorage->Document().Write(
                KeyOf(QString::fromUtf8(key.data(), qsizetype(key.size()))).toStdString(), value);
        },
        state, CurrentScreen());
}

void TFormStorage::SaveIfNotSaved() {
    if (!FSaved) {
        SaveFormPlacement();
    }
}

// The filter runs before the window handles its own Show event, so the placement and properties
// are set by then. FRestored keeps a later hide and show from undoing what the user changed.
bool TFormStorage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FForm && event->type() == QEvent::Show) {
        if (!FRestored) {
            RestoreFormPlacement();
        }
        if (FMinimizeOnShow) {
            FMinimizeOnShow = false;
            // Delay 0 lets the show finish first and minimizes from the event loop. With the
            // window as context, the call is dropped if the window is deleted before then.
            QTimer::singleShot(0, FForm.data(), [form = FForm] {
                if (form) {
                    form->showMinimized();
                }
            });
        }
    }
    return QObject::eventFilter(watched, event);
}
