/*
 * Covers the parts of the message box that need no window: captions and icons by kind, the button
 * table, the choice of default and Cancel buttons, and the plain text form of a box. Button sets
 * travel as bits in TMsgDlgButtons, are listed by InOrder, and each button leads through
 * TMsgDlg::Button to its name, result and caption. TMsgFormText builds its text from captions
 * alone.
 */
#include "messages/TMsgDlg.h"
#include "messages/TMsgFormText.h"

#include <gtest/gtest.h>

namespace {

using B = TMsgDlgBtn;

TEST(TMsgDlgTest, CaptionsByKind) {
    EXPECT_EQ(TMsgDlg::Caption(TMsgDlgType::mtWarning, "App"), "Dėmesio!");
    EXPECT_EQ(TMsgDlg::Caption(TMsgDlgType::mtError, "App"), "Klaida!");
    EXPECT_EQ(TMsgDlg::Caption(TMsgDlgType::mtInformation, "App"), "Informacija");
    EXPECT_EQ(TMsgDlg::Caption(TMsgDlgType::mtConfirmation, "App"), "Patvirtinkite!");
    // The custom kind has no caption of its own and shows the application title passed in. It is
    // also the kind without an icon.
    EXPECT_EQ(TMsgDlg::Caption(TMsgDlgType::mtCustom, "\"Halvoren\" JSON"), "\"Halvoren\" JSON");
    EXPECT_FALSE(TMsgDlg::HasIcon(TMsgDlgType::mtCustom));
    EXPECT_TRUE(TMsgDlg::HasIcon(TMsgDlgType::mtWarning));
}

TEST(TMsgDlgTest, ButtonTableInBitOrder) {
    // The order matters: entry i is compared with the i-th button from InOrder. The modal results
    // don't follow that order, as Yes is 6 and OK is 1.
    const TMsgButtonInfo expected[] = {
        {"Yes", 6, "&Taip"},           {"No", 7, "&Ne"},
        {"OK", 1, "&Tęsti"},           {"Cancel", 2, "&Atšaukti"},
        {"Abort", 3, "&Nutraukti"},    {"Retry", 4, "&Pakartoti"},
        {"Ignore", 5, "&Ignoruoti"},   {"All", 8, "&Viską"},
        {"NoToAll", 9, "&Ne visiems"}, {"YesToAll", 10, "&Taip visiems"},
        {"Help", 0, "&Help"},
    };
    // More bits are set here than there are buttons; the extra ones must not produce entries. The
    // size check has to stop the test on a mismatch, or the loop could read past the end of
    // expected.
    const auto all = TMsgDlgButtons::FromBits(0xFFFF).InOrder();
    ASSERT_EQ(all.size(), std::size(expected));
    for (std::size_t i = 0; i < all.size(); ++i) {
        const TMsgButtonInfo& info = TMsgDlg::Button(all[i]);
        EXPECT_STREQ(info.Name, expected[i].Name);
        EXPECT_EQ(info.ModalResult, expected[i].ModalResult) << info.Name;
        EXPECT_STREQ(info.Caption, expected[i].Caption);
        EXPECT_EQ(TMsgDlg::CaptionForResult(info.ModalResult), info.Caption);
    }
    // A result that belongs to no button gives an empty caption. Help, with result 0, does have
    // one.
    EXPECT_EQ(TMsgDlg::CaptionForResult(42), "");
}

TEST(TMsgDlgTest, DefaultAndCancelRules) {
    // Where HasDefault or HasCancel is false, the button beside it is only filler and is not
    // compared.
    struct TCase {
        TMsgDlgButtons Buttons;
        bool HasDefault;
        B Default;
        bool HasCancel;
        B Cancel;
    };
    // OK is preferred to Yes as the default, and Retry is taken when neither is there; Cancel
    // alone gives no default. For cancelling the order is Cancel, No, OK, so OK+Yes+Retry+No gives
    // OK as default and No as cancel. Abort, Retry and Ignore offer nothing to cancel with.
    const TCase cases[] = {
        {{B::mbCancel}, false, B::mbYes, true, B::mbCancel},
        {{B::mbYes, B::mbNo}, true, B::mbYes, true, B::mbNo},
        {{B::mbOK}, true, B::mbOK, true, B::mbOK},
        {{B::mbOK, B::mbCancel}, true, B::mbOK, true, B::mbCancel},
        {{B::mbYes, B::mbNo, B::mbCancel}, true, B::mbYes, true, B::mbCancel},
        {{B::mbAbort, B::mbRetry, B::mbIgnore}, true, B::mbRetry, false, B::mbYes},
        {{B::mbOK, B::mbYes, B::mbRetry, B::mbNo}, true, B::mbOK, true, B::mbNo},
        {{}, false, B::mbYes, false, B::mbYes},
    };
    for (const TCase& c : cases) {
        // Help is not the expected answer in any case, so a call that returns true without setting
        // the result is noticed.
        B got = B::mbHelp;
        EXPECT_EQ(TMsgDlg::DefaultButton(c.Buttons, got), c.HasDefault) << c.Buttons.Bits();
        if (c.HasDefault) {
            EXPECT_EQ(got, c.Default) << c.Buttons.Bits();
        }
        got = B::mbHelp;
        EXPECT_EQ(TMsgDlg::CancelButton(c.Buttons, got), c.HasCancel) << c.Buttons.Bits();
        if (c.HasCancel) {
            EXPECT_EQ(got, c.Cancel) << c.Buttons.Bits();
        }
    }
}

TEST(TMsgDlgTest, FormTextOfTheErrorBox) {
    EXPECT_EQ(TMsgFormText::GetFormText("Klaida!", "Invalid JSON Format", {"&Atšaukti"}),
              "---------------------------\r\n"
              "Klaida!\r\n"
              "---------------------------\r\n"
              "Invalid JSON Format\r\n"
              "---------------------------\r\n"
              "Atšaukti   \r\n"
              "---------------------------\r\n");
    // Every "&" goes, also the doubled ones, and each caption keeps its three blanks.
    EXPECT_EQ(TMsgFormText::ButtonLine({"&Taip", "&Ne", "R&&D"}), "Taip   Ne   RD   ");
    EXPECT_EQ(TMsgFormText::ButtonLine({}), "");
}

} // namespace
