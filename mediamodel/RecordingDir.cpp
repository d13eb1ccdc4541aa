/*
 * Reads a title and a date and time out of a recording's file name, and keeps parsed recordings in
 * the list of their folder. Parse cuts the name from its end, where the date has a fixed length,
 * and checks six numbers with ReadNumber against the ranges in kFields. The date-time setters run
 * only after all six have passed, so a bad name never leaves half a date behind.
 */
#include "mediamodel/RecordingDir.h"

#include "winkit/FileUtils.h"

// CRecordingFile

IMPLEMENT_DATA_CLASS(CRecordingFile, kType, CNamedObject::kType)

CRecordingFile::CRecordingFile() : mValidFormat(false) {}

CRecordingFile::CRecordingFile(const CRecordingFile& other)
    : CNamedObject(other), mValidFormat(other.mValidFormat), mDateTime(other.mDateTime), mFile(other.mFile) {}

CRecordingFile& CRecordingFile::operator=(const CRecordingFile& other) {
  CNamedObject::operator=(other);
  mValidFormat = other.mValidFormat;
  mDateTime = other.mDateTime;
  mFile = other.mFile;
  return *this;
}

CRecordingFile::~CRecordingFile() = default;

namespace {

// The number of count digits at text, or -1 when one is not a digit or the
// value lies outside low to high.
int ReadNumber(const char* text, int count, int low, int high) {
  int value = 0;
  for (int i = 0; i < count; ++i) {
    // A sign, a blank or the closing zero byte counts as a failure as well, so "+3" is refused
    // although it could be read as a number.
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  // The low ends in kFields are 0 or more, so -1 cannot be mistaken for an accepted value. For a
  // month, "07" gives 7 while "13" is above 12 and gives -1.
  return value >= low && value <= high ? value : -1;
}

// Place counts characters from the start of the date text, not of the name: in "2024_03_15
// 10_20_30" the month is at 5 and the hour at 11.
struct DateField {
  int place;
  int count;
  int low;
  int high;
};

// Year, month, day, hour, minute, second: the clock fields end where the
// date-time setters end (23, 59, 59), so that no accepted value is refused.
constexpr DateField kFields[] = {{0, 4, 2006, 9999}, {5, 2, 1, 12},  {8, 2, 1, 31},
                                 {11, 2, 0, 23},     {14, 2, 0, 59}, {17, 2, 0, 59}};

}  // namespace

void CRecordingFile::Parse(const char* path) {
  const CString name(UFileUtils::GetFileNameWithoutExtension(UDataPath::Native(path)));
  const int n = name.GetLength();
  // The shortest accepted name has 21 characters: one of title, one separator and 19 of date.
  // "Show 2024_03_15 10_20_30" has 24, so the title is the first 4 characters and the date starts
  // at offset 5.
  if (n <= kDateTimeLength + 1) return;
  mValidFormat = true;
  SetName(name.Left(n - kDateTimeLength - 1));
  const char* date = name.c_str() + n - kDateTimeLength;
  int values[6];
  for (int i = 0; i < 6; ++i) {
    const DateField& f = kFields[i];
    values[i] = ReadNumber(date + f.place, f.count, f.low, f.high);
    if (values[i] < 0) {
      mValidFormat = false;
      values[i] = 0;
    }
  }
  // The title has changed by now, but date, time and file still hold what they held before, so ask
  // ValidFormat before using them.
  if (!mValidFormat) return;
  mDateTime.SetYear(static_cast<USHORT>(values[0]));
  mDateTime.SetMonth(static_cast<unsigned char>(values[1]));
  mDateTime.SetDay(static_cast<unsigned char>(values[2]));
  mDateTime.SetHour(static_cast<USHORT>(values[3]));
  mDateTime.SetMinute(static_cast<unsigned char>(values[4]));
  mDateTime.SetSecond(static_cast<unsigned char>(values[5]));
  mFile.SetFilePath(path);
}

// CRecordingDir

IMPLEMENT_DATA_CLASS(CRecordingDir, kType, CPersistPath::kType)

CRecordingDir::CRecordingDir() : mFileList(true) {}
CRecordingDir::CRecordingDir(const CRecordingDir& other) : CPersistPath(other), mFileList(other.mFileList) {}
CRecordingDir& CRecordingDir::operator=(const CRecordingDir& other) {
  CPersistPath::operator=(other);
  mFileList = other.mFileList;
  return *this;
}
CRecordingDir::~CRecordingDir() = default;
