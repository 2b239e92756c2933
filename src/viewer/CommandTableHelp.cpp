#include "CommandLineHelp.h"
#include "CommandTable.h"
#include "SceneView.h"

std::vector<Command> analysisAndHelpCommands()
{
    const Menu a = Menu::Analysis;
    const Menu h = Menu::Help;
    return {
        {32827, a, "&Graph Properties"},
        {32893, a, "Create &Particle Analysis Graph"},
        {32826, a, "&Create Graph from File"},
        {32841, a, "Create &Trans. Velocity Legend"},
        {32842, a, "Create &Angular Velocity Legend"},
        {32903, a, "Apply Color Grid"},
        {32904, a, "Apply Color Split"},
        {32843, a, "Set Spray Cone"},
        {32845, a, "Enable &Volumetric Rendering"},
        {32909, a, "&Load Volume File"},
        {32910, a, "Create Density Volume"},
        {32848, a, "Volumetric Rendering Options"},
        {167, h, "&Contents\tF1", {}, {}, "F1"},
        {32790, h, "&Keyboard Shortcuts"},
        {32799, h, "&Command Line Parameters",
         [](SceneView& v) { v.platform.messageBox("Command Line Parameters", commandLineHelp()); }},
        {57664, h, "&About Granulux..."},
    };
}
