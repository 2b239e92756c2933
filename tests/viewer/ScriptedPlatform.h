/*
 * Lets tests run a view without windows, dialogs or real timers. A test fills the answer fields
 * first, the view calls the overrides, and the test then reads what they recorded. Prompts that
 * answer from a queue record the question before looking for an answer, so a cancelled prompt is
 * still on record. Answers are used up from the front, in the order in which the view asks.
 */
#pragma once

#include "../../src/platform/PlatformServices.h"
#include "analysis/Graph.h"

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A platform whose prompts answer from queues and which records what the
// view asked of it. An empty queue answers as a cancel.
class ScriptedPlatform : public PlatformServices {
public:
    // What a file prompt was opened with. Open and save prompts go into the same list.
    struct Prompt {
        std::string title;
        std::vector<FileFilter> filters;
        std::string folder;
    };

    // Shared by the open, data and save prompts, so paths must be queued in the order of all three
    // together.
    std::deque<std::string> fileAnswers;
    // Not used up by a prompt: once set, it answers each later data prompt too.
    std::optional<double> timestepAnswer;
    std::deque<double> numberAnswers;
    std::vector<Prompt> filePrompts;
    std::vector<std::string> numberPrompts;
    std::vector<std::pair<std::string, std::string>> messageBoxes;
    // Yes/No questions asked, and the answers given in turn (No when none is left).
    std::vector<std::string> questions;
    std::deque<bool> yesNoAnswers;
    // Running timers and their periods.
    std::map<int, int> timers;
    // The last state set for each command; a command without an entry was never set.
    std::map<int, bool> checks;
    std::vector<std::pair<int, int>> resizes;
    bool fullScreen = false;
    int exits = 0;
    std::string clipboard;
    // Any value but none makes setClipboardText fail with it and keep the old clipboard text.
    ClipboardFailure clipboardFailure = ClipboardFailure::none;
    std::vector<std::string> opened;
    std::map<DialogId, bool> dialogs;
    // The films whose codec was asked for, and whether the chooser says OK.
    std::vector<std::string> codecPrompts;
    bool chooseCodec = true;
    // Colours the chooser answers with, and the colours it was opened with.
    std::deque<Vec3> colourAnswers;
    std::vector<Vec3> colourPrompts;
    struct OpenedGraph {
        // A copy, so a test can read it whatever becomes of the graph the view passed.
        Graph graph;
        int width;
        int height;
        double textHeight;
    };
    std::vector<OpenedGraph> graphs;
    int redraws = 0;

    void messageBox(const std::string& title, const std::string& text) override
    {
        messageBoxes.emplace_back(title, text);
    }
    // Only the question is recorded; the title is dropped.
    bool askYesNo(const std::string&, const std::string& question) override
    {
        questions.push_back(question);
        if (yesNoAnswers.empty())
            return false;
        bool yes = yesNoAnswers.front();
        yesNoAnswers.pop_front();
        return yes;
    }
    bool askOpenFile(const std::string& title, const std::vector<FileFilter>& filters, const std::string& folder,
                     std::string& path) override
    {
        filePrompts.push_back({title, filters, folder});
        // On a cancel the caller's path stays as it was.
        if (fileAnswers.empty())
            return false;
        path = fileAnswers.front();
        fileAnswers.pop_front();
        return true;
    }
    // The data prompt answers with timestepAnswer too, when it is set.
    bool askOpenDataFile(const std::string& title, const std::vector<FileFilter>& filters, const std::string& folder,
                         std::string& path, double& timestepSize) override
    {
        // Records the prompt and takes the path; the timestep is written only if a file was
        // chosen, and otherwise keeps the caller's value.
        bool chosen = askOpenFile(title, filters, folder, path);
        if (chosen && timestepAnswer)
            timestepSize = *timestepAnswer;
        return chosen;
    }
    bool askSaveFile(const std::string& title, const std::vector<FileFilter>& filters, const std::string& folder,
                     std::string& path) override
    {
        return askOpenFile(title, filters, folder, path);
    }
    bool askNumber(const std::string& prompt, double& value) override
    {
        numberPrompts.push_back(prompt);
        if (numberAnswers.empty())
            return false;
        value = numberAnswers.front();
        numberAnswers.pop_front();
        return true;
    }
    bool chooseColour(float rgb[3]) override
    {
        // rgb carries the starting colour in and the answer out, so it has to be recorded before
        // it is overwritten.
        colourPrompts.push_back({rgb[0], rgb[1], rgb[2]});
        if (colourAnswers.empty())
            return false;
        rgb[0] = colourAnswers.front().x;
        rgb[1] = colourAnswers.front().y;
        rgb[2] = colourAnswers.front().z;
        colourAnswers.pop_front();
        return true;
    }
    ClipboardFailure setClipboardText(const std::string& text) override
    {
        if (clipboardFailure == ClipboardFailure::none)
            clipboard = text;
        return clipboardFailure;
    }
    void openWithDesktop(const std::string& path) override { opened.push_back(path); }
    // The two unnamed arguments are left untouched, even when the answer is OK.
    bool chooseFilmCodec(const std::string& fileName, std::string&, int&) override
    {
        codecPrompts.push_back(fileName);
        return chooseCodec;
    }
    // Starting a running timer replaces its period, so a message timer at 6000 restarted with 1500
    // leaves one entry of 1500.
    void startTimer(int id, int milliseconds) override { timers[id] = milliseconds; }
    // Stopping a timer that is not running does nothing.
    void stopTimer(int id) override { timers.erase(id); }
    void setMenuCheck(int commandId, bool checked) override { checks[commandId] = checked; }
    void resizeView(int width, int height) override { resizes.emplace_back(width, height); }
    // Returns the new state, true when the view has just gone full screen.
    bool toggleFullScreen() override { return fullScreen = !fullScreen; }
    void leaveFullScreen() override { fullScreen = false; }
    void showDialog(DialogId dialog, bool show) override { dialogs[dialog] = show; }
    // Only counts the request; a test that wants a picture calls PrepareScene itself.
    void redrawView() override { ++redraws; }
    void requestExit() override { ++exits; }
    void openGraphWindow(const Graph& graph, int width, int height, double textHeight) override
    {
        graphs.push_back({graph, width, height, textHeight});
    }
};
