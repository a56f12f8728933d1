/*
 * Maps each EditorMessages type to a dialog title and text, leaving an empty button list for the
 * caller to fill.
 */
#include "editor/EditorMessages.h"

DialogContent getMessageDialogContent (unsigned int type)
{
    switch (type)
    {
    // The cases follow the EditorMessages values. Number 6 has no case, so it falls to the default
    // like any unknown number.
    case 0:
        return {"Warning", "You are about to close the application. Please stop measurement first!", {}};
    case 1:
        return {"Warning", "This will reset the complete measurement.", {}};
    case 2:
        return {"Warning", "You are about to reset the current measurement. All data will be discarded.", {}};
    case 3:
        return {"Warning", "Changing the profile will reset the complete measurement.", {}};
    case 4:
        return {"Warning", "Changing the audio settings will reset the complete measurement.", {}};
    case 5:
        return {
            "Warning",
            "Changing the channel layout will delete all current measurement data.  Do you wish to continue?",
            {}};
    case 7:
        return {"Attention", "24h recording limit has been exceeded.", {}};
    case 8:
        return {"Error", "Could not restore old session.", {}};
    case 9:
        return {"Error", "Could not open email client.", {}};
    default:
        // Default-made content, which gives an empty title and an empty text.
        return {};
    }
}
