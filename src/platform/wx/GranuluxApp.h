#pragma once

#include "app/CommandLine.h"

#include <wx/app.h>

// The wx application: makes the main window and starts the view in it.
class GranuluxApp : public wxApp {
public:
    GranuluxApp(const CommandLineRequest& request, const StartupSwitches& switches, int& exitCode);

    bool OnInit() override;

private:
    const CommandLineRequest& request_;
    StartupSwitches switches_;
    int& exitCode_;
};
