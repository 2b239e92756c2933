#pragma once

#include <string>

class wxWindow;

// The modal number prompt "Input Value": titled with the prompt, a read-only
// line "Input <prompt>:" and an edit field. OK stores the typed number into
// `value` (text that is not a number gives 0); Cancel leaves it unchanged.
void askNumberDialog(wxWindow* parent, const std::string& prompt, double& value);
