/*
 * Builds the View menu's rows as a list of Command values, each joining an id and a label to an
 * action and, for some rows, a test for the check mark. Small factories make the rows that differ
 * only in a captured value; the others name a handler function or carry their own lambda. Actions
 * reach state by two routes: the SceneView passed in, such as its particle system, and shared
 * globals such as renderSettings and geometryQuality. Building the list changes none of that
 * state; this happens when a row's action is called.
 */
#include "analysis/Gradient.h"
#include "data/ColorMap.h"
#include "output/OffscreenRender.h"
#include "render/RenderSettings.h"
#include "viewer/CommandTable.h"
#include "viewer/SceneView.h"

#include <iterator>

namespace {

const Menu m = Menu::View;

// The level is captured by value because both lambdas outlive this call. The test reads the same
// global that the action writes, so picking one level unchecks the others without further work.
Command quality(int id, const char* text, int level)
{
    return {id, m, text, [level](SceneView&) { geometryQuality = level; },
            [level](const SceneView&) { return geometryQuality == level; }};
}

// The option is read when the row is chosen, so the flip is right even if something else changed
// it meanwhile. A nonzero value counts as on: with 2 stored the row is checked, and the next
// choice stores 0.
Command toggleOption(int id, const char* text, int option, const char* accelerators = "")
{
    return {id,
            m,
            text,
            [option](SceneView& v) { v.particleSystem.setOption(option, !v.particleSystem.getOption(option)); },
            [option](const SceneView& v) { return v.particleSystem.getOption(option) != 0; },
            accelerators};
}

// The pointer to member lets one factory serve different RenderSettings switches. Neither lambda
// uses its view, because the settings are global.
Command toggleFlag(int id, const char* text, bool RenderSettings::*flag)
{
    return {id, m, text,
            [flag](SceneView&) {
                renderSettings.*flag = !(renderSettings.*flag);
                // The setting changes what a picture shows, so frames cached under the old value
                // must not count as valid.
                frameCacheValid = false;
            },
            [flag](const SceneView&) { return renderSettings.*flag; }};
}

Command colorScheme(int id, const char* text, int scheme, bool checkable = true)
{
    // With checkable false the test stays empty, so a reader of the row must look for one before
    // calling it.
    Command c{id, m, text, [scheme](SceneView& v) { v.particleSystem.setColorScheme(scheme); }};
    if (checkable)
        c.checked = [scheme](const SceneView& v) { return v.particleSystem.colorScheme() == scheme; };
    return c;
}

Command preset(int id, const char* text, GradientPreset which)
{
    return {id, m, text, [which](SceneView&) {
                // The gradient is fetched inside the action, so the preset goes to the one current
                // when the row is chosen, not when the menu was built.
                currentGradient().setPreset(which);
                frameCacheValid = false;
            }};
}

// Transparency off, additive (unsorted) or z-sorted.
Command transparency(int id, const char* text, bool on, bool sorted)
{
    return {id, m, text,
            [on, sorted](SceneView& v) {
                v.particleSystem.setOption(kTransparency, on);
                // Switching transparency off leaves kZSorted as it was; the sort order is written
                // only together with transparency on.
                if (on)
                    v.particleSystem.setOption(kZSorted, sorted);
            },
            [on, sorted](const SceneView& v) {
                // With transparency on and kZSorted set, only the row built with (true, true)
                // passes; with transparency off the sort value is ignored and only the (false,
                // false) row passes. One of the three rows is therefore checked in any state.
                bool t = v.particleSystem.getOption(kTransparency) != 0;
                return on ? t && (v.particleSystem.getOption(kZSorted) != 0) == sorted : !t;
            }};
}

// No check: the chosen pair is not read back, only the mode is.
Command sphereShader(int id, const char* text, SphereShader entry)
{
    return {id, m, text, [entry](SceneView& v) { chooseSphereShader(v.particleSystem, entry); }};
}

Command viewSize(int id, const char* text, int width, int height)
{
    // The numbers skip the pictureSide test, so a new fixed size must itself lie within its
    // limits.
    return {id, m, text, [width, height](SceneView& v) { v.platform.resizeView(width, height); }};
}

// A typed side as whole pixels; false below 1 or beyond what a driver offers.
bool pictureSide(double typed, int& side)
{
    // Written as a negated range so that NaN, which fails every comparison, is refused too. The
    // upper test is against the limit plus one because the fraction is dropped later: for a limit
    // of 16384, 16384.9 passes and 16385 does not.
    if (!(typed >= kMinPictureSide && typed < kMaxPictureSide + 1))
        return false;
    // The range test has to come first, since converting a double that does not fit an int is
    // undefined. On refusal side keeps its old value.
    side = static_cast<int>(typed);
    return true;
}

void arbitrarySize(SceneView& view)
{
    // The results of the prompts are not looked at; a number still at its starting 0 is what ends
    // the command below.
    double width = 0;
    double height = 0;
    view.platform.askNumber("Window Width", width);
    view.platform.askNumber("Window Height", height);
    // Zero and negative sizes end quietly. A typed 0.5 gets past this line, fails pictureSide and
    // brings up the message instead.
    if (width <= 0 || height <= 0)
        return;
    int w = 0;
    int h = 0;
    if (pictureSide(width, w) && pictureSide(height, h))
        view.platform.resizeView(w, h);
    else
        view.ShowMessage("Window sizes go from 1 to 16384 pixels.");
}

// All three prompts are shown even when one is cancelled.
void renderFrameOffscreen(SceneView& view)
{
    double width = 0;
    double height = 0;
    double samples = 0;
    view.platform.askNumber("X Dimension", width);
    view.platform.askNumber("Y Dimension", height);
    view.platform.askNumber("Anti-Aliasing Level", samples);
    // Unlike arbitrarySize, this also drops sizes between 0 and 1 without a word, so of the
    // pictureSide refusals only NaN and too large a side are left to reach the message box.
    if (width < 1 || height < 1)
        return;
    int w = 0;
    int h = 0;
    // The range is tested before the cast, so the conversion cannot overflow: 4.7 gives 4 and 100
    // gives 64.
    int n = samples >= 0 && samples <= 64 ? static_cast<int>(samples) : 64;
    // The order matters: w and h are filled by the first two calls, and RenderOffscreen runs only
    // if both succeed. A refused size and a failed render share one message.
    if (!pictureSide(width, w) || !pictureSide(height, h) || !view.RenderOffscreen(w, h, n))
        view.platform.messageBox("Granulux", "Failed to render to image!");
}

// Taking the rows by value accepts both a braced list and the result of inSubmenu, and lets them
// be moved out of the parameter. They go to the end, so the order of the calls is the order of the
// rows.
void append(std::vector<Command>& to, std::vector<Command> more)
{
    to.insert(to.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

void fullScreen(SceneView& view)
{
    // The hint depends on the result of the toggle and is left out when that is false.
    if (view.platform.toggleFullScreen())
        view.ShowMessage("Press Escape to exit fullscreen mode.");
}

}  // namespace

// Runs of related entries are submenus, so that the menu fits the screen.
std::vector<Command> viewCommands()
{
    // The text after a tab is part of the label. Only the rows that also pass an accelerators
    // string, such as Ctrl+P, hand over a key separately.
    std::vector<Command> all = inSubmenu("Geometry &Quality",
                                         {
                                             quality(135, "&Low\t1", 0),
                                             quality(134, "&Medium\t2", 1),
                                             quality(133, "&High\t3", 2),
                                             quality(132, "&Very High\t4", 3),
                                             quality(32786, "&Ultra-high\t5", 4),
                                         });
    all.push_back(toggleOption(32859, "Use &Sphere Shader\t6", kSphereShader));
    append(all,
           inSubmenu("Sphere Shader &Type",
                     {
                         sphereShader(32861, "Phong Shading", SphereShader::phong),
                         sphereShader(32862, "Phong + Outlines", SphereShader::phongOutlines),
                         sphereShader(32866, "Basic Shading", SphereShader::basic),
                         sphereShader(32864, "Cartoon", SphereShader::cartoon),
                         sphereShader(32865, "Radial Sprite", SphereShader::radialSprite),
                         sphereShader(32884, "Perspective-Correct", SphereShader::perspectiveCorrect),
                         sphereShader(32906, "Velocity Glyph", SphereShader::velocityGlyph),
                         sphereShader(32921, "Velocity Glyph (Scaled)", SphereShader::velocityGlyphScaled),
                         sphereShader(32908, "Velocity Motion Blur", SphereShader::motionBlur),
                     }));
    // These rows go in without inSubmenu. Position mapping is not checkable, so while scheme 4 is
    // active none of the four shows a check.
    append(all,
           {
               colorScheme(32801, "&Default White", 0),
               colorScheme(32803, "Map &Velocity to Gradient", 2),
               colorScheme(32804, "Map &Rotational Velocity to Gradient", 3),
               colorScheme(32917, "Map &Position to Gradient", 4, false),
           });
    append(all,
           inSubmenu("Gradi&ent",
                     {
                         {32832, m, "Edit Current &Gradient",
                          [](SceneView& v) { v.platform.showDialog(DialogId::GradientEditor, true); }},
                         preset(32834, "Set Gradient to Spectrum", GradientPreset::Spectrum),
                         preset(32836, "Set Gradient to Greyscale", GradientPreset::Greyscale),
                         preset(32835, "Set Gradient to Thermal", GradientPreset::Thermal),
                     }));
    // Unlike the gradient presets, this acts on the view's particle system, yet it has to
    // invalidate the cached frames in the same way.
    all.push_back({179, m, "&Clear Color Maps", [](SceneView& v) {
                       clearColorMaps(v.particleSystem);
                       frameCacheValid = false;
                   }});
    append(all,
           inSubmenu("Transparenc&y",
                     {
                         transparency(32828, "&No Transparency", false, false),
                         transparency(32829, "&Additive Alpha Blending", true, false),
                         transparency(32830, "&Z-Sorted Alpha Blending", true, true),
                     }));
    // Neighbouring rows keep their state in different places: toggleOption rows in the particle
    // system, toggleFlag rows in renderSettings. A new row needs the factory that matches where
    // its switch lives.
    append(all,
           {
               {32838, m, "Set Surface Map Properties",
                [](SceneView& v) { v.platform.showDialog(DialogId::SurfaceMapOptions, true); }},
               toggleOption(145, "Use Points", kUsePoints),
               toggleOption(32779, "Use Te&xtures\tt", kUseTextures),
               toggleOption(32787, "Use &Lighting\tl", kUseLighting),
               toggleOption(32795, "Use &Specular Highlights", kSpecular),
               toggleFlag(32785, "Draw &Axes", &RenderSettings::drawAxes),
               toggleFlag(32930, "Draw Colour Le&gend", &RenderSettings::drawLegend),
               toggleFlag(32931, "Draw Ti&me", &RenderSettings::drawTimeLabel),
               toggleOption(32784, "Draw &Particles\tCtrl-P", kDrawParticles, "Ctrl+P"),
               toggleFlag(32791, "Draw &Normal Vectors", &RenderSettings::drawNormals),
               toggleOption(32780, "Draw Translational &Velocity Vectors\tCtrl-V", kDrawTransVectors, "Ctrl+V"),
               toggleOption(32792, "Draw &Rotational Velocity Vectors\tCtrl-R", kDrawRotVectors, "Ctrl+R"),
               {32855, m, "Vector Length Res&izer",
                [](SceneView& v) { v.platform.showDialog(DialogId::VectorScaler, true); }},
               {32941, m, "Wall &Options", [](SceneView& v) { v.platform.showDialog(DialogId::WallOptions, true); }},
           });
    append(all,
           inSubmenu("&Window Size",
                     {
                         viewSize(32837, "320 x 240", 320, 240),
                         viewSize(32894, "512 x 512", 512, 512),
                         viewSize(32814, "640 x 480", 640, 480),
                         viewSize(32815, "800 x 600", 800, 600),
                         viewSize(32816, "1024 x 768", 1024, 768),
                         viewSize(32817, "1280 x 960", 1280, 960),
                         {32896, m, "Set to Arbitary Size", arbitrarySize},
                     }));
    append(all,
           {
               {32858, m, "Render Frame Offscreen", renderFrameOffscreen},
               {164, m, "&Full-screen Mode", fullScreen},
               {143, m, "&Show Control Dialog", [](SceneView& v) { v.platform.showDialog(DialogId::Control, true); }},
           });
    return all;
}
