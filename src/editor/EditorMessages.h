#pragma once

#include "toolkit/InternalDialog.h"

// The confirmations and errors the window shows. The caller adds the buttons and shows the dialog.
namespace EditorMessages
{
enum Type : unsigned int
{
    closeWhileMeasuring = 0,
    resetOnTimeBaseChange = 1,
    resetMeasurement = 2,
    profileChange = 3,
    audioSettingsChange = 4,
    channelLayoutChange = 5,
    recordingLimitExceeded = 7,
    sessionRestoreFailed = 8,
    emailClientFailed = 9
};
} // namespace EditorMessages

// Title and text of a message type, without buttons; an unknown type gives an empty title and text.
DialogContent getMessageDialogContent (unsigned int type);
