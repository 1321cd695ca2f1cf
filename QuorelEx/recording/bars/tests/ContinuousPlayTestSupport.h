// A fixture for continuous play against the receiver stand-in: three short recordings
// checked and opened as the play list with Continuous on, in the play mode of either
// generation, and what the stand-in received read with that generation's command ids.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

#include "PlaybackTestSupport.h"

namespace qrtest {

// The stand-in's product catalogs of the two generations.
inline constexpr std::uint32_t kFirstGeneration = 0;
inline constexpr std::uint32_t kSecondGeneration = 9;

class ContinuousPlayFixture : public PlaybackFixture {
protected:
    static constexpr double kSecondMs = 300;
    static constexpr int kSeconds = 3;

    // rec_a, rec_b and rec_c as the play list, rec_a on the play bar.
    void StartWithPlayList(std::uint32_t catalog = kFirstGeneration);
    // A command's id in the generation started.
    std::uint32_t Id(std::uint32_t first, std::uint32_t second) const { return secondGeneration ? second : first; }
    // Whether it received `cmd` after `first`, both since the mark.
    bool ReceivedAfter(std::uint32_t first, std::uint32_t cmd) const;
    // A step to another file has sent its stop and the receiver's answer to it has been
    // taken (the bar answers it with a seek to the start); the file change still waits.
    bool StepStopAnswered() const;
    // The stand-in's file plays on its last second; it is left to end by itself while
    // the application runs no events, so that the user's click is taken before the
    // receiver's end-of-file report that is already on its way.
    void StopAsTheFileEnds();
    // Clicks Stop; what the stand-in receives from here on is looked at afterwards.
    void ClickStop();
    // Stopped on that file: nothing was opened or started since the click.
    void ExpectStoppedOn(const QString& file);
    // The name of the file the stand-in opened last since the mark.
    QString OpenedLast();

    bool secondGeneration = false;
};

}  // namespace qrtest
