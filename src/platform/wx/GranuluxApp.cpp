#include "platform/wx/GranuluxApp.h"

#include "platform/wx/MainFrame.h"

#include <clocale>

GranuluxApp::GranuluxApp(const CommandLineRequest& request, const StartupSwitches& switches, int& exitCode)
    : request_(request), switches_(switches), exitCode_(exitCode)
{
}

// wx's own command-line parser is left out: the options are ours.
bool GranuluxApp::OnInit()
{
    // GTK takes the user's locale; numbers in files and on screen keep
    // their decimal point.
    std::setlocale(LC_NUMERIC, "C");
    auto* frame = new MainFrame({switches_.multisampleSamples, switches_.stereo}, exitCode_);
    frame->Show();
    return frame->start(request_);
}
