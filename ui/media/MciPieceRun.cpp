#include "ui/media/MciPieceRun.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/files/FileIo.h"
#include "synthesis/RandomName.h"
#include "synthesis/TempAudio.h"
#include "ui/media/MciCommand.h"

namespace quillora {

MciPieceRun::MciPieceRun(std::filesystem::path folder, const std::wstring& aliasStem, HWND notify)
    : folder_(std::move(folder)), aliases_{aliasStem + L"0", aliasStem + L"1"}, notify_(notify) {}

MciPieceRun::~MciPieceRun() {
  // The one that plays first, so that the sound ends at once.
  for (const Piece& piece : pieces_) ClosePiece(piece);
}

void MciPieceRun::Append(std::string_view audio) {
  Piece piece;
  piece.file = TempAudioPath(folder_, MakeRandomName());
  try {
    WritePrivateFile(piece.file, audio);
  } catch (const std::system_error&) {
    std::error_code ignored;
    std::filesystem::remove(piece.file, ignored);
    throw;
  }
  pieces_.push_back(std::move(piece));
  if (playing_)
    PlayFront();
  else
    OpenAhead();
}

void MciPieceRun::Play() {
  playing_ = true;
  PlayFront();
}

void MciPieceRun::End() { ended_ = true; }

void MciPieceRun::Notified(WPARAM flags) {
  // Superseded and aborted plays are the run's own doing.
  if (flags != MCI_NOTIFY_SUCCESSFUL && flags != MCI_NOTIFY_FAILURE) return;
  if (pieces_.empty() || !pieces_.front().playing) return;
  // The next one first, when it is open already: closing a device takes
  // time the join should not.
  if (pieces_.size() > 1) StartPiece(pieces_[1]);
  ClosePiece(pieces_.front());
  pieces_.pop_front();
  PlayFront();
}

// Starts the first piece unless it plays already; one that does not open or
// play is passed over.
void MciPieceRun::PlayFront() {
  while (!pieces_.empty() && !pieces_.front().playing) {
    OpenAhead();
    if (StartPiece(pieces_.front())) break;
    ClosePiece(pieces_.front());
    pieces_.pop_front();
  }
  OpenAhead();
}

bool MciPieceRun::StartPiece(Piece& piece) {
  piece.playing = !piece.alias.empty() && SendMci(L"play " + piece.alias + L" notify", nullptr, notify_) == 0;
  return piece.playing;
}

// The piece that plays and the one after it are open; the others wait as
// files, so that a long text holds two devices at most.
void MciPieceRun::OpenAhead() {
  const std::size_t ahead = std::min<std::size_t>(pieces_.size(), 2);
  for (std::size_t i = 0; i < ahead; ++i) {
    if (pieces_[i].alias.empty() && !pieces_[i].unopenable) OpenPiece(pieces_[i]);
  }
}

void MciPieceRun::OpenPiece(Piece& piece) {
  // The alias the other open piece does not use.
  const bool firstTaken = std::any_of(pieces_.begin(), pieces_.begin() + std::min<std::size_t>(pieces_.size(), 2),
                                      [this](const Piece& open) { return open.alias == aliases_[0]; });
  const std::wstring& alias = aliases_[firstTaken ? 1 : 0];
  // No type: MCI picks the device from the extension, as for a single file.
  if (SendMci(L"open \"" + piece.file.wstring() + L"\" alias " + alias) != 0) {
    piece.unopenable = true;
    return;
  }
  piece.alias = alias;
}

void MciPieceRun::ClosePiece(const Piece& piece) {
  if (!piece.alias.empty()) SendMci(L"close " + piece.alias);
  std::error_code ignored;
  std::filesystem::remove(piece.file, ignored);
}

}  // namespace quillora
