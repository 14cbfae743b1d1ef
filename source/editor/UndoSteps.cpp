// How the user's actions become undo steps.
//
// apvts writes a changed parameter value into its state tree, and so into the undo history,
// only on its own timer, every 20 to 500 ms. A transaction begun, or an undo made, before
// that write-back would take the value into the wrong transaction. So every action writes
// its values in when it ends, and every step the editor begins or takes back first writes in
// whatever is still pending: each action is one transaction, however soon the next follows.
#include "PluginEditor.h"

void KestrovaleAudioProcessorEditor::commitPendingValues()
{
    // A toggle's attachment also clicks it when its parameter changes, which an undo or a
    // redo does from inside the undo manager: that records nothing, and the values it sets
    // are already in the tree.
    if (audioProcessor.undoManager.isPerformingUndoRedo())
        return;

    // copyState writes the values into the tree under apvts's lock, through its undo
    // manager; the copy itself is not needed.
    audioProcessor.apvts.copyState();
}

void KestrovaleAudioProcessorEditor::beginUndoStep()
{
    commitPendingValues();
    audioProcessor.undoManager.beginNewTransaction();
}

void KestrovaleAudioProcessorEditor::setParameterAsUndoStep (const char* paramId, float plainValue)
{
    beginUndoStep();
    setParameterValue (paramId, plainValue);
    commitPendingValues();
}
