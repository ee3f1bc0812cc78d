// The ranks of an MPI job as orvmark-mpi meets them: joined once, every
// meeting of them waited for with a limit, and the few things they tell each
// other (a flag, a sum, a record, a line of text) carried by MPI itself.
//
// Every wait here is a non-blocking operation polled with MPI_Test until it
// completes or the limit passes: a rank stopped, stuck or gone makes the
// others end the job with MPI_Abort instead of waiting for ever. MPI's own
// errors are returned to the caller (MPI_ERRORS_RETURN), told in one line,
// and end the job the same way. No MPI type appears in this header.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orv::cli {

struct World {
  int rank = 0;
  int size = 1;
  std::string host;  // this rank's host name, for the lines that name it
};

// MPI_Init_thread (only the main thread calls MPI; the workers never do),
// errors returned on MPI_COMM_WORLD. Call once, first.
World JoinWorld(int* argc, char*** argv);

// MPI_Finalize; every rank calls it before its exit.
void LeaveWorld();

// How long every wait below waits, set once from the command line.
void SetMeetingLimit(std::chrono::seconds limit);

// Ends the whole job: one line on standard error ("orvmark-mpi: rank R on
// HOST: WHY"), then MPI_Abort with the exit code.
[[noreturn]] void AbortWorld(const std::string& why, int exitCode);

// MPI_Wtime: seconds on this rank's clock.
double WorldTime();

// Every rank arrives here before any goes on (MPI_Ibarrier); `what` names the
// meeting in the line of a time-out.
void MeetAll(const char* what);

// Each rank's flag, the same list on every rank (MPI_Iallgather).
std::vector<int> AllFlags(int mine, const char* what);

// The largest of every rank's value, known to every rank (MPI_Iallreduce).
int LargestOfAll(int mine, const char* what);

// Whether every rank's value is true, known to every rank (MPI_Iallreduce).
bool AllTrue(bool mine, const char* what);

// Every rank's bytes (the same count on each) to rank 0, in rank order;
// empty on the other ranks (MPI_Igather). Records of plain numbers only.
std::vector<std::byte> GatherBytes(const void* mine, size_t size, const char* what);

// Every rank's text to rank 0, in rank order; empty on the other ranks
// (their lengths, then MPI_Igatherv).
std::vector<std::string> GatherTexts(const std::string& mine, const char* what);

// A line to rank 0, sent at once (a rank other than 0).
void SendLineToFirst(const std::string& line);

// On rank 0: a line some rank sent, if one has arrived (MPI_Iprobe), with
// its sender; nothing while none is waiting.
std::optional<std::string> TakeArrivedLine(int& from);

// On rank 0: the next line from that rank, waited for with the limit.
std::string ReceiveLineFrom(int rank, const char* what);

}  // namespace orv::cli
