#pragma once

// The app-rating prompt, told of each launch. This default records the call
// in the service log and never prompts. Main thread.
class RatingPrompt
{
public:
    virtual ~RatingPrompt() = default;
    virtual void appLaunched(bool canPromptForRating);
};
