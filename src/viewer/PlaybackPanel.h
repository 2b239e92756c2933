#pragma once

// The view's hold on its playback panel. The panel's rules live in a layer
// above the viewer; the view only owns it and has it show the playback state
// again whenever that changes.
class PlaybackPanel {
public:
    virtual ~PlaybackPanel() = default;
    virtual void refresh() = 0;
};
