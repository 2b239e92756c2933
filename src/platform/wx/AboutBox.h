#pragma once

class wxWindow;

// The modal "About Granulux" box.
void showAboutBox(wxWindow* parent);
