#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Kinds of message, by ordinal; the ordinal is part of the calling contract.
enum class TMsgDlgType : std::uint8_t {
    mtWarning = 0,
    mtError = 1,
    mtInformation = 2,
    mtConfirmation = 3,
    mtCustom = 4,
};

// Buttons, by bit position in a TMsgDlgButtons set.
enum class TMsgDlgBtn : std::uint8_t {
    mbYes = 0,
    mbNo = 1,
    mbOK = 2,
    mbCancel = 3,
    mbAbort = 4,
    mbRetry = 5,
    mbIgnore = 6,
    mbAll = 7,
    mbNoToAll = 8,
    mbYesToAll = 9,
    mbHelp = 10,
};

constexpr int kMsgButtonKinds = 11;

// Modal results a box returns.
enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
};

// A set of buttons as the bits of a 16-bit word.
class TMsgDlgButtons {
public:
    constexpr TMsgDlgButtons() = default;
    constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons) {
        for (TMsgDlgBtn b : buttons)
            fBits |= Bit(b);
    }
    static constexpr TMsgDlgButtons FromBits(std::uint16_t bits) {
        TMsgDlgButtons set;
        set.fBits = bits & ((1u << kMsgButtonKinds) - 1);
        return set;
    }
    constexpr std::uint16_t Bits() const { return fBits; }
    constexpr bool Has(TMsgDlgBtn b) const { return (fBits & Bit(b)) != 0; }
    constexpr bool Empty() const { return fBits == 0; }
    // The buttons of the set in bit order, the order in which the box creates them.
    std::vector<TMsgDlgBtn> InOrder() const;

private:
    static constexpr std::uint16_t Bit(TMsgDlgBtn b) {
        return static_cast<std::uint16_t>(1u << static_cast<unsigned>(b));
    }
    std::uint16_t fBits = 0;
};

struct TMsgButtonInfo {
    const char* Name;    // control name, e.g. "Yes"
    int ModalResult;     // the result the button closes the box with
    const char* Caption; // UTF-8, with the "&" of its accelerator
};

// The fixed tables of the message box: window captions by kind, the button names, results and
// captions. Captions are the system's own Lithuanian texts (UTF-8); the Qt layer passes them
// through the catalogue.
class TMsgDlg {
public:
    static const TMsgButtonInfo& Button(TMsgDlgBtn button);
    // The caption of the button that has this modal result ("&Help" for 0); empty when unknown.
    static std::string_view CaptionForResult(int modalResult);
    // The window caption of a kind; the custom kind uses the application's title.
    static std::string_view Caption(TMsgDlgType kind, std::string_view appTitle);
    static bool HasIcon(TMsgDlgType kind) { return kind != TMsgDlgType::mtCustom; }
    // Enter: OK, else Yes, else Retry. Esc: Cancel, else No, else OK. False when none applies.
    static bool DefaultButton(TMsgDlgButtons buttons, TMsgDlgBtn& result);
    static bool CancelButton(TMsgDlgButtons buttons, TMsgDlgBtn& result);
};
