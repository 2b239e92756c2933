/*
 * Carries out what the view asks of its platform. Dialogs, the clipboard and the desktop are
 * handled here, timers go to timers_, and changes to the main window go to frame_. A modal dialog
 * runs its own event loop while the caller waits, so the functions that open one here mostly hold
 * a ModalScope, and the idle loop can tell from the depth that it must not draw. In the file,
 * colour and codec dialogs, the caller's variables are written only after the user has accepted.
 */
#include "platform/wx/WxPlatform.h"

#include "dialogs/FilmCodecDialog.h"
#include "dialogs/NumberPrompt.h"
#include "platform/wx/AboutBox.h"
#include "platform/wx/MainFrame.h"
#include "platform/wx/dialogs/ModelDialog.h"

#include <wx/clipbrd.h>
#include <wx/colordlg.h>
#include <wx/filedlg.h>
#include <wx/filedlgcustomize.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>

namespace {

// Counts an open modal dialog for as long as it lives.
class ModalScope {
public:
    // A count rather than a flag, because dialogs nest: a message box over an option dialog takes
    // it from 1 to 2 and back to 1, which is still modal.
    explicit ModalScope(int& depth) : depth_(depth) { ++depth_; }
    ~ModalScope() { --depth_; }
    // A copy would count down twice for one count up.
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

private:
    int& depth_;
};

// Joins the filters into the pairs that wxFileDialog expects: descriptions A and B with patterns
// *.a and *.b give "A|*.a|B|*.b". No filters give an empty string.
wxString wildcard(const std::vector<FileFilter>& filters)
{
    wxString text;
    for (const FileFilter& filter : filters) {
        if (!text.empty())
            text += "|";
        text += wxString::FromUTF8(filter.description) + "|" + wxString::FromUTF8(filter.pattern);
    }
    return text;
}

// The seconds per timestep of a dump, as a field under the file list.
class TimestepField : public wxFileDialogCustomizeHook {
public:
    // Writes its result through the reference, so the variable must outlive the dialog.
    explicit TimestepField(double& seconds) : seconds_(seconds) {}

    void AddCustomControls(wxFileDialogCustomize& customizer) override
    {
        text_ = customizer.AddTextCtrl("Dump timestep size in seconds (empty: timestep numbers):");
        // Written with a decimal point whatever the locale, to match ToCDouble when the field is
        // read back. Zero leaves the field empty.
        if (seconds_ > 0)
            text_->SetValue(wxString::FromCDouble(seconds_));
    }

    // Anything but a positive number means timestep numbers.
    void TransferDataFromCustomControls() override
    {
        double value = 0;
        // ToCDouble must accept the whole text, so "0.5" gives 0.5, while "0,5", "-1" and an empty
        // field give 0.
        seconds_ = text_ && text_->GetValue().ToCDouble(&value) && std::isfinite(value) && value > 0 ? value : 0;
    }

private:
    double& seconds_;
    wxFileDialogTextCtrl* text_ = nullptr;
};

unsigned char colourByte(float component)
{
    // Clamping comes first because a value outside 0 to 255 would not fit the byte. 0.5 gives
    // 127.5, rounded to 128, and 1.2 gives 255.
    return static_cast<unsigned char>(std::lround(std::clamp(component, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

// The frame holds this object as a member and is still being constructed here, so the reference is
// only stored, not used.
WxPlatform::WxPlatform(MainFrame& frame, std::function<void(int)> onTimer) : frame_(frame), timers_(std::move(onTimer))
{
}

void WxPlatform::messageBox(const std::string& title, const std::string& text)
{
    ModalScope modal(modalDepth_);
    wxMessageBox(wxString::FromUTF8(text), wxString::FromUTF8(title), wxOK | wxICON_INFORMATION, &frame_);
}

bool WxPlatform::askYesNo(const std::string& title, const std::string& question)
{
    ModalScope modal(modalDepth_);
    // No is the default button, so pressing Enter at once does not agree to anything.
    const long style = wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION;
    return wxMessageBox(wxString::FromUTF8(question), wxString::FromUTF8(title), style, &frame_) == wxYES;
}

bool WxPlatform::askOpenFile(const std::string& title, const std::vector<FileFilter>& filters,
                             const std::string& folder, std::string& path)
{
    return askFile(title, filters, folder, wxFD_OPEN | wxFD_FILE_MUST_EXIST, path);
}

bool WxPlatform::askOpenDataFile(const std::string& title, const std::vector<FileFilter>& filters,
                                 const std::string& folder, std::string& path, double& timestepSize)
{
    // The field works on a copy, so a cancelled dialog leaves the caller's timestep size as it
    // was.
    double seconds = timestepSize;
    TimestepField field(seconds);
    if (!askFile(title, filters, folder, wxFD_OPEN | wxFD_FILE_MUST_EXIST, path, &field))
        return false;
    timestepSize = seconds;
    return true;
}

bool WxPlatform::askSaveFile(const std::string& title, const std::vector<FileFilter>& filters,
                             const std::string& folder, std::string& path)
{
    return askFile(title, filters, folder, wxFD_SAVE | wxFD_OVERWRITE_PROMPT, path);
}

bool WxPlatform::askFile(const std::string& title, const std::vector<FileFilter>& filters, const std::string& folder,
                         long style, std::string& path, wxFileDialogCustomizeHook* hook)
{
    ModalScope modal(modalDepth_);
    wxFileDialog dialog(&frame_, wxString::FromUTF8(title), wxString::FromUTF8(folder), "", wildcard(filters), style);
    // The hook has to be set before ShowModal, which is when its controls are added.
    if (hook)
        dialog.SetCustomizeHook(*hook);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    path = dialog.GetPath().utf8_string();
    return true;
}

bool WxPlatform::askNumber(const std::string& prompt, double& value)
{
    ModalScope modal(modalDepth_);
    NumberPrompt model(prompt, value);
    return runModelDialog(&frame_, model);
}

bool WxPlatform::chooseColour(float rgb[3])
{
    ModalScope modal(modalDepth_);
    wxColourData data;
    data.SetColour(wxColour(colourByte(rgb[0]), colourByte(rgb[1]), colourByte(rgb[2])));
    wxColourDialog dialog(&frame_, &data);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    wxColour chosen = dialog.GetColourData().GetColour();
    // The inverse of colourByte: a byte divided by 255 and rounded again gives the same byte.
    rgb[0] = chosen.Red() / 255.0f;
    rgb[1] = chosen.Green() / 255.0f;
    rgb[2] = chosen.Blue() / 255.0f;
    return true;
}

ClipboardFailure WxPlatform::setClipboardText(const std::string& text)
{
    // Once the clipboard is open, both outcomes of SetData lead to Close, so it is not left held.
    // SetData takes ownership of the data object.
    if (!wxTheClipboard->Open())
        return ClipboardFailure::cannotOpen;
    // Setting the data replaces what was there: no separate emptying to fail.
    bool set = wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
    // The text stays available after the program has ended.
    if (set)
        wxTheClipboard->Flush();
    wxTheClipboard->Close();
    return set ? ClipboardFailure::none : ClipboardFailure::cannotSet;
}

void WxPlatform::openWithDesktop(const std::string& path)
{
    if (!wxLaunchDefaultApplication(wxString::FromUTF8(path)))
        messageBox("Granulux", "No program could be started to open " + path);
}

void WxPlatform::startTimer(int id, int milliseconds)
{
    timers_.start(id, milliseconds);
}

void WxPlatform::stopTimer(int id)
{
    timers_.stop(id);
}

void WxPlatform::stopTimers()
{
    timers_.stopAll();
}

void WxPlatform::setMenuCheck(int commandId, bool checked)
{
    frame_.setMenuCheck(commandId, checked);
}

void WxPlatform::resizeView(int width, int height)
{
    frame_.resizeView(width, height);
}

bool WxPlatform::toggleFullScreen()
{
    return frame_.toggleFullScreen();
}

void WxPlatform::leaveFullScreen()
{
    frame_.leaveFullScreen();
}

// The control panel and the tool windows are modeless; the About box
// and the other dialogs are modal.
void WxPlatform::showDialog(DialogId dialog, bool show)
{
    switch (dialog) {
    case DialogId::Control: frame_.showControlPanel(show); break;
    case DialogId::Visibility:
    case DialogId::Positioner:
    case DialogId::GradientEditor: frame_.showToolWindow(dialog, show); break;
    case DialogId::About:
        // The box is modal and has closed by the time the call returns, so a request to hide it
        // has nothing to do.
        if (show)
            showAboutBox(&frame_);
        break;
    // A DialogId without a case of its own is run as a modal option dialog.
    default:
        if (show) {
            // The option dialogs leave the view's state whole while they
            // wait, so the view may draw under them.
            ModalScope modal(modalDepth_);
            // Both depths rise together, so they stay equal and viewDrawableUnderDialog holds. A
            // message box on top raises only modalDepth_, giving 2 against 1, and drawing stops
            // until it closes.
            ModalScope drawable(drawableModalDepth_);
            frame_.runDialog(dialog);
        }
        break;
    }
}

void WxPlatform::redrawView()
{
    frame_.drawNow();
}

bool WxPlatform::chooseFilmCodec(const std::string& fileName, std::string& codec, int& quality)
{
    ModalScope modal(modalDepth_);
    FilmCodecChoice choice{codec, quality};
    FilmCodecDialog model(fileName, filmCodecsFor(fileName), choice);
    if (!runModelDialog(&frame_, model))
        return false;
    // Reached only after the dialog was accepted; cancelling returns above.
    codec = choice.codec;
    quality = choice.quality;
    return true;
}

void WxPlatform::openGraphWindow(const Graph& graph, int width, int height, double textHeight)
{
    frame_.openGraphWindow(graph, width, height, textHeight);
}

void WxPlatform::requestExit()
{
    // Puts the close off until the current event has been handled, so the frame does not start
    // closing while the view's command is still running.
    frame_.CallAfter([this] { frame_.Close(); });
}
