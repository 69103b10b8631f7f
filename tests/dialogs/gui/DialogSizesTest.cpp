// Every dialog opens at least as large as its content (a scrolled content counts in full), the
// scrolled ones can be made lower and larger, and no label is cut: each static text is as wide
// as its text in the dialog's font.

#include <wx/dialog.h>
#include <wx/scrolwin.h>
#include <wx/stattext.h>

#include "DialogHarness.h"
#include "GuiTestSupport.h"
#include "app/KorvoApp.h"
#include "app/KorvoDoc.h"
#include "ui/dialogs/ExportImportDlg.h"
#include "ui/dialogs/RadioDialogs.h"

using dlgtest::OnNextDialog;

namespace {
// The bounding box of a window's children in its client coordinates.
wxSize ContentSize(wxWindow* parent) {
    wxSize full(0, 0);
    for (wxWindow* child : parent->GetChildren()) {
        if (!child->IsShown() || child->IsTopLevel()) continue;
        const wxRect r = child->GetRect();
        // GetRight is the last pixel inside the rectangle: a child at 10 with width 50 gives 59,
        // so it needs 60.
        full.x = std::max(full.x, r.GetRight() + 1);
        full.y = std::max(full.y, r.GetBottom() + 1);
    }
    return full;
}

void CollectLabels(wxWindow* w, std::vector<wxStaticText*>& out) {
    for (wxWindow* child : w->GetChildren()) {
        if (auto* text = dynamic_cast<wxStaticText*>(child)) out.push_back(text);
        CollectLabels(child, out);
    }
}

// Plain copies of what was measured, because the checks run after the dialog and its controls are
// gone.
struct Opening {
    wxSize client, content;
    bool scrolled = false;
    std::vector<std::string> cutLabels;
};

Opening Measure(CDialog* d) {
    Opening o;
    wxDialog* dlg = d->GetDialogWx();
    PumpFor(100);  // the window manager has placed and sized it
    o.client = dlg->GetClientSize();
    if (auto* scroll = dynamic_cast<wxScrolledWindow*>(dlg->FindWindow("scroll"))) {
        o.scrolled = true;
        const wxPoint at = scroll->GetPosition();
        // The virtual size starts at the scrolled window's own corner, so its offset is added to
        // get the client size that would show everything.
        o.content = scroll->GetVirtualSize() + wxSize(at.x, at.y);
    } else {
        o.content = ContentSize(dlg);
    }
    std::vector<wxStaticText*> labels;
    CollectLabels(dlg, labels);
    for (wxStaticText* label : labels) {
        const wxString text = label->GetLabelText();
        if (text.empty()) continue;
        // the longest line of a wrapped label must fit; a single line fits whole
        int widest = 0;
        // Text wraps at spaces, so a wrapped label must be at least as wide as its widest word.
        for (const wxString& word : wxSplit(text, ' ')) widest = std::max(widest, label->GetTextExtent(word).x);
        // With a character height of 16, a label up to 31 high counts as one line and must fit its
        // full text; from 32 it counts as wrapped.
        const bool oneLine = label->GetSize().y < 2 * label->GetCharHeight();
        const int need = oneLine ? label->GetTextExtent(text).x : widest;
        if (label->GetSize().x < need)
            o.cutLabels.push_back(text.utf8_string() + " (" + std::to_string(label->GetSize().x) + " < " +
                                  std::to_string(need) + ")");
    }
    return o;
}

// Members are destroyed in reverse order: the window goes before the document it points to, and
// the document before the application.
class DialogSizes : public ::testing::Test {
protected:
    void SetUp() override {
        m_app = std::make_unique<CKorvoApp>();
        m_doc = std::make_unique<CKorvoDoc>();
        m_app->m_pDoc = m_doc.get();
        m_main = std::make_unique<dlgtest::CTestMainWnd>(m_doc.get());
        m_main->GetWx()->Show();
    }
    std::unique_ptr<CKorvoApp> m_app;
    std::unique_ptr<CKorvoDoc> m_doc;
    std::unique_ptr<dlgtest::CTestMainWnd> m_main;
};
}  // namespace

TEST_F(DialogSizes, EveryDialogOpensAtLeastAsLargeAsItsContentWithWholeLabels) {
    for (const char* name : {"IDD_100", "IDD_133", "IDD_136", "IDD_137", "IDD_138", "IDD_139", "IDD_144", "IDD_152",
                             "IDD_153", "IDD_154", "IDD_155", "IDD_156"}) {
        SCOPED_TRACE(name);
        Opening o;
        // Capturing o by reference works because DoModal returns only after the script has ended
        // the dialog, within the same pass of the loop.
        OnNextDialog([&](CDialog* d) {
            o = Measure(d);
            d->EndDialog(IDCANCEL);
        });
        const std::string n = name;
        // These two dialogs are opened through their own classes, and the search dialog also needs
        // the document before DoModal. The others are built from the template name alone.
        if (n == "IDD_152") {
            CRbSearchDlg dlg(m_main.get());
            dlg.m_pDoc = m_doc.get();
            dlg.DoModal();
        } else if (n == "IDD_139") {
            CImportDlg dlg(m_main.get());
            dlg.DoModal();
        } else {
            CDialog dlg(name, m_main.get());
            dlg.DoModal();
        }
        EXPECT_GE(o.client.x, o.content.x);
        EXPECT_GE(o.client.y, o.content.y);
        // Without this an empty dialog would pass, since a content size of 0 by 0 fits any window.
        EXPECT_GT(o.content.y, 30) << "a dialog has content";
        EXPECT_EQ(o.cutLabels, std::vector<std::string>{});
    }
}

TEST_F(DialogSizes, SearchDialogScrollsWhenLowerAndItsResultsGrowWhenLarger) {
    wxSize lowVirtual, lowClient, listAtStart, listLarger;
    int doneAtStart = 0, doneLarger = 0;
    OnNextDialog([&](CDialog* d) {
        wxDialog* dlg = d->GetDialogWx();
        PumpFor(100);
        auto* scroll = dynamic_cast<wxScrolledWindow*>(dlg->FindWindow("scroll"));
        wxWindow* list = dlg->FindWindow(1077);
        wxWindow* done = dlg->FindWindow(wxID_CANCEL);
        // A failed assertion leaves only this script, with the dialog still open; OnNextDialog
        // then reports that and cancels it.
        ASSERT_TRUE(scroll && list && done);
        listAtStart = list->GetSize();
        doneAtStart = done->GetPosition().y;
        const wxSize start = dlg->GetClientSize();
        // Only the height is halved, so the content no longer fits vertically. The sizes are read
        // before the next resize, while the window is still low.
        dlg->SetClientSize(start.x, start.y / 2);
        PumpFor(150);
        lowVirtual = scroll->GetVirtualSize();
        lowClient = scroll->GetClientSize();
        // Measured from the starting size, not the halved one, so the growth to expect below is
        // exactly 100 by 120.
        dlg->SetClientSize(start.x + 100, start.y + 120);
        PumpFor(150);
        listLarger = list->GetSize();
        doneLarger = done->GetPosition().y;
        d->EndDialog(IDCANCEL);
    });
    CRbSearchDlg dlg(m_main.get());
    dlg.m_pDoc = m_doc.get();
    dlg.DoModal();
    EXPECT_GT(lowVirtual.y, lowClient.y) << "the lower window scrolls over the rest";
    // The list must take up all the added height: if it starts at 200 it should end near 320, give
    // or take 4 pixels.
    EXPECT_NEAR(listLarger.y - listAtStart.y, 120, 4);
    EXPECT_NEAR(listLarger.x - listAtStart.x, 100, 4);
    EXPECT_NEAR(doneLarger - doneAtStart, 120, 4) << "the buttons below the list move down";
}
