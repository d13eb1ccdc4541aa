// The progress interface of long jobs: a one-line text, the part done and an
// optional child job whose text and progress make the detail line.
#pragma once

class CProgressAction {
 public:
  CProgressAction() = default;
  CProgressAction(const CProgressAction&) = default;
  CProgressAction& operator=(const CProgressAction&) = default;
  virtual ~CProgressAction();

  // The job's one-line description; the empty scratch text here.
  virtual char* GetText();
  // The part done, 0 to 1.
  virtual double GetProgress();
  // The job's current child job, or null.
  virtual CProgressAction* GetChildAction();
  // The child's text, null without a child.
  virtual char* GetDetailText();
  // The child's progress, 0 without a child.
  virtual double GetDetailProgress();

  bool HasDetail();
  char* GetDetail(double& progress);
};
