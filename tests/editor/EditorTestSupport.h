#pragma once

#include "editor/MorvaneEditor.h"
#include "processor/MorvaneProcessor.h"

#include <memory>

namespace morvane_test
{
// A processor with its editor open, as a host window holds them; the editor goes first.
struct OpenEditor
{
    OpenEditor() : processor (std::make_unique<MorvaneProcessor>())
    {
        editor.reset (dynamic_cast<MorvaneEditor*> (processor->createEditor()));
    }

    ~OpenEditor()
    {
        editor.reset();
        processor.reset();
    }

    OpenEditor (const OpenEditor&) = delete;
    OpenEditor& operator= (const OpenEditor&) = delete;

    std::unique_ptr<MorvaneProcessor> processor;
    std::unique_ptr<MorvaneEditor> editor;
};
} // namespace morvane_test
