// What the plug-in's steps took in each frame, for the frame-time benchmark: off unless the
// environment has MARLIVO_FRAME_TRACE set (to anything but "0").
#pragma once

// A frame's steps are timed on the wall clock (the headless player's clock is virtual) and
// each frame of the plug-in ends with one line on standard error, in milliseconds:
//   frame-steps: render 2.10 present 1.30 artwork 30.20 screen-text 11.50
// Steps done between frames (a track's scripts, a menu command) go on the next frame's line.
// A step's time leaves out the steps inside it, so the figures of a line add up to the time
// they cover.  OpenGL work a step only queues may be paid by a later one (the renderer draws
// when it must: at an upload, at the read-back of the present).
class C_FrameTrace {
 public:
  // Whether the trace is on; decided once per process.
  static bool On();
  // Prints this frame's line (nothing when no step ran) and starts the next one.
  static void EndFrame();

  // Times one step from its construction to its destruction; nothing while the trace is off.
  // `name` must outlive the frame (a string literal).
  class Step {
   public:
    explicit Step(const char* name);
    ~Step();
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

   private:
    const char* m_Name;
    double m_Start_ms;
    // Time spent in steps inside this one.
    double m_Inner_ms;
    Step* m_Outer;
  };

 private:
  static double Now_ms();
  static void Add(const char* name, double ms);
};
