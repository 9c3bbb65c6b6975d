/*
 * Answers questions about message-box buttons from one constant table and the bits of a button
 * set. Table lookups go by button ordinal or by modal result, while the Enter and Esc buttons come
 * from a priority search over the set. Nothing here changes shared state.
 */
#include "messages/TMsgDlg.h"

#include <array>

namespace {

// Button indexes this by the enum's ordinal without a range check, so the rows must keep the order
// of TMsgDlgBtn.
constexpr std::array<TMsgButtonInfo, kMsgButtonKinds> kButtons{{
    {"Yes", mrYes, "&Taip"},
    {"No", mrNo, "&Ne"},
    {"OK", mrOk, "&Tęsti"},
    {"Cancel", mrCancel, "&Atšaukti"},
    {"Abort", mrAbort, "&Nutraukti"},
    {"Retry", mrRetry, "&Pakartoti"},
    {"Ignore", mrIgnore, "&Ignoruoti"},
    {"All", mrAll, "&Viską"},
    {"NoToAll", mrNoToAll, "&Ne visiems"},
    {"YesToAll", mrYesToAll, "&Taip visiems"},
    {"Help", mrNone, "&Help"},
}};

// The order of the list decides, not the bit order. When nothing matches, result is left
// untouched, so callers must test the return value before reading it.
bool FirstOf(TMsgDlgButtons buttons, std::initializer_list<TMsgDlgBtn> order, TMsgDlgBtn& result) {
    for (TMsgDlgBtn b : order) {
        if (buttons.Has(b)) {
            result = b;
            return true;
        }
    }
    return false;
}

} // namespace

std::vector<TMsgDlgBtn> TMsgDlgButtons::InOrder() const {
    std::vector<TMsgDlgBtn> result;
    for (int i = 0; i < kMsgButtonKinds; ++i) {
        const auto b = static_cast<TMsgDlgBtn>(i);
        if (Has(b))
            result.push_back(b);
    }
    return result;
}

const TMsgButtonInfo& TMsgDlg::Button(TMsgDlgBtn button) {
    return kButtons[static_cast<std::size_t>(button)];
}

std::string_view TMsgDlg::CaptionForResult(int modalResult) {
    for (const TMsgButtonInfo& info : kButtons)
        if (info.ModalResult == modalResult)
            return info.Caption;
    return {};
}

std::string_view TMsgDlg::Caption(TMsgDlgType kind, std::string_view appTitle) {
    switch (kind) {
    case TMsgDlgType::mtWarning:
        return "Dėmesio!";
    case TMsgDlgType::mtError:
        return "Klaida!";
    case TMsgDlgType::mtInformation:
        return "Informacija";
    case TMsgDlgType::mtConfirmation:
        return "Patvirtinkite!";
    case TMsgDlgType::mtCustom:
        break;
    }
    return appTitle;
}

bool TMsgDlg::DefaultButton(TMsgDlgButtons buttons, TMsgDlgBtn& result) {
    return FirstOf(buttons, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbYes, TMsgDlgBtn::mbRetry}, result);
}

bool TMsgDlg::CancelButton(TMsgDlgButtons buttons, TMsgDlgBtn& result) {
    // {Yes, No, OK} picks No, as it stands before OK in this list; {Yes, Retry} finds nothing and
    // returns false.
    return FirstOf(buttons, {TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbOK}, result);
}
