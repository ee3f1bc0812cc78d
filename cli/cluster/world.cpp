// The MPI calls of orvmark-mpi, all of them. Open MPI on Linux; any MPI of
// version 3 or later (non-blocking collectives) would do.
#include "cli/cluster/world.h"

#include <mpi.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <thread>

#include "cli/host/exit_codes.h"

namespace orv::cli {
namespace {

// The lines sent to rank 0 carry this tag; nothing else is sent point to point.
constexpr int LineTag = 1;

// A poll every millisecond costs nothing beside a scene and answers at once.
constexpr std::chrono::milliseconds PollInterval{1};

// The longest that Wait and ReceiveLineFrom poll before ending the job. Each process has its own
// copy, and a change applies to waits that begin after it.
std::chrono::seconds MeetingLimit{600};
// Filled in by JoinWorld. The gathers size their buffers from it and AbortWorld names the rank by
// it, so JoinWorld has to come first.
World Self;

std::string ErrorText(int code) {
  char text[MPI_MAX_ERROR_STRING];
  int length = 0;
  MPI_Error_string(code, text, &length);
  return std::string(text, static_cast<size_t>(length));
}

// An MPI call that failed ends the job with what MPI says of it.
void Check(int code, const char* call, const char* what) {
  // Error codes get here only because JoinWorld sets MPI_ERRORS_RETURN; under MPI's default
  // handler a failed call would end the job before this message.
  if (code != MPI_SUCCESS) AbortWorld(std::string(call) + " (" + what + ") failed: " + ErrorText(code), ExitRefused);
}

// Polls the request until it completes; a time-out ends the job.
void Wait(MPI_Request& request, const char* call, const char* what) {
  // steady_clock is not moved by changes to the system time, so they neither shorten nor stretch
  // the limit.
  const auto deadline = std::chrono::steady_clock::now() + MeetingLimit;
  for (;;) {
    int done = 0;
    // Tested before the deadline is looked at, so a request that completes just at the limit still
    // counts. The buffers handed to the MPI call must stay alive until this returns.
    Check(MPI_Test(&request, &done, MPI_STATUS_IGNORE), call, what);
    if (done) return;
    if (std::chrono::steady_clock::now() >= deadline) {
      AbortWorld(std::string("the other ranks did not reach ") + what + " within " +
                     std::to_string(MeetingLimit.count()) + " s; ending the job",
                 ExitRefused);
    }
    std::this_thread::sleep_for(PollInterval);
  }
}

}  // namespace

World JoinWorld(int* argc, char*** argv) {
  int provided = 0;
  MPI_Init_thread(argc, argv, MPI_THREAD_FUNNELED, &provided);
  // From here on failures come back as codes for Check to report.
  MPI_Comm_set_errhandler(MPI_COMM_WORLD, MPI_ERRORS_RETURN);
  MPI_Comm_rank(MPI_COMM_WORLD, &Self.rank);
  MPI_Comm_size(MPI_COMM_WORLD, &Self.size);
  char host[256] = "";
  if (gethostname(host, sizeof host) != 0) host[0] = '\0';
  // gethostname may leave a name that was cut short without its terminating zero.
  host[sizeof host - 1] = '\0';
  Self.host = host[0] ? host : "unknown host";
  return Self;
}

void LeaveWorld() { MPI_Finalize(); }

void SetMeetingLimit(std::chrono::seconds limit) { MeetingLimit = limit; }

// The message goes out first, because MPI_Abort ends this process along with the others.
void AbortWorld(const std::string& why, int exitCode) {
  std::fprintf(stderr, "orvmark-mpi: rank %d on %s: %s\n", Self.rank, Self.host.c_str(), why.c_str());
  std::fflush(stderr);
  MPI_Abort(MPI_COMM_WORLD, exitCode);
  _exit(exitCode);  // MPI_Abort does not return; should it, the rank ends all the same
}

double WorldTime() { return MPI_Wtime(); }

void MeetAll(const char* what) {
  MPI_Request request;
  // A non-blocking barrier, so that Wait can apply the time limit; a blocking one would hang if a
  // rank never came.
  Check(MPI_Ibarrier(MPI_COMM_WORLD, &request), "MPI_Ibarrier", what);
  Wait(request, "MPI_Ibarrier", what);
}

// Every rank gets the same list, with rank r's value at index r.
std::vector<int> AllFlags(int mine, const char* what) {
  std::vector<int> flags(static_cast<size_t>(Self.size));
  MPI_Request request;
  Check(MPI_Iallgather(&mine, 1, MPI_INT, flags.data(), 1, MPI_INT, MPI_COMM_WORLD, &request), "MPI_Iallgather",
        what);
  Wait(request, "MPI_Iallgather", what);
  return flags;
}

// Values of 0, 2 and 1 on three ranks return 2 on all three.
int LargestOfAll(int mine, const char* what) {
  int largest = 0;
  MPI_Request request;
  Check(MPI_Iallreduce(&mine, &largest, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD, &request), "MPI_Iallreduce", what);
  Wait(request, "MPI_Iallreduce", what);
  return largest;
}

bool AllTrue(bool mine, const char* what) {
  int flag = mine ? 1 : 0;
  int all = 0;
  MPI_Request request;
  // MPI_LAND is a logical and: one rank's 0 makes the result 0 on every rank.
  Check(MPI_Iallreduce(&flag, &all, 1, MPI_INT, MPI_LAND, MPI_COMM_WORLD, &request), "MPI_Iallreduce", what);
  Wait(request, "MPI_Iallreduce", what);
  return all != 0;
}

std::vector<std::byte> GatherBytes(const void* mine, size_t size, const char* what) {
  // Only rank 0 receives, so the others return an empty vector. Rank r's bytes begin at r * size,
  // which requires the same size on every rank.
  std::vector<std::byte> all(Self.rank == 0 ? size * static_cast<size_t>(Self.size) : 0);
  MPI_Request request;
  Check(MPI_Igather(mine, static_cast<int>(size), MPI_BYTE, all.data(), static_cast<int>(size), MPI_BYTE, 0,
                    MPI_COMM_WORLD, &request),
        "MPI_Igather", what);
  Wait(request, "MPI_Igather", what);
  return all;
}

// Works in two steps because the texts differ in length: rank 0 first gathers the lengths, then
// uses them to lay out one buffer for the texts. Both steps involve all ranks, and the other ranks
// return an empty list.
std::vector<std::string> GatherTexts(const std::string& mine, const char* what) {
  const int length = static_cast<int>(mine.size());
  const std::vector<std::byte> lengthBytes = GatherBytes(&length, sizeof length, what);
  // Rank 0's lengths; none on the other ranks.
  std::vector<int> lengths(lengthBytes.size() / sizeof(int));
  if (!lengths.empty()) std::memcpy(lengths.data(), lengthBytes.data(), lengthBytes.size());
  std::vector<int> offsets(lengths.size());
  int total = 0;
  for (size_t r = 0; r < lengths.size(); ++r) {
    // Each text starts where the one before it ends: lengths 5, 0 and 3 give offsets 0, 5 and 5
    // and a total of 8.
    offsets[r] = total;
    total += lengths[r];
  }
  // The extra element keeps the buffer from being empty, even on ranks that receive nothing.
  std::vector<char> all(static_cast<size_t>(total) + 1);
  MPI_Request request;
  Check(MPI_Igatherv(mine.data(), length, MPI_CHAR, all.data(), lengths.data(), offsets.data(), MPI_CHAR, 0,
                     MPI_COMM_WORLD, &request),
        "MPI_Igatherv", what);
  Wait(request, "MPI_Igatherv", what);
  std::vector<std::string> texts;
  // Built from offset and length, as the texts carry no terminating zero. An empty text still gets
  // its entry, so the index stays the rank.
  for (size_t r = 0; r < lengths.size(); ++r) texts.emplace_back(all.data() + offsets[r], lengths[r]);
  return texts;
}

void SendLineToFirst(const std::string& line) {
  // MPI_Send returns once the buffer may be reused, so the caller can drop the line then; a long
  // line may have to wait until rank 0 receives it.
  Check(MPI_Send(line.data(), static_cast<int>(line.size()), MPI_CHAR, 0, LineTag, MPI_COMM_WORLD), "MPI_Send",
        "a line for rank 0");
}

namespace {

std::string ReceiveProbed(const MPI_Status& status, const char* what) {
  int length = 0;
  MPI_Get_count(&status, MPI_CHAR, &length);
  std::string line(static_cast<size_t>(length), '\0');
  // Receives from the probed sender, not from any source, so the length just read belongs to this
  // message: MPI keeps messages of one sender and tag in order.
  Check(MPI_Recv(line.data(), length, MPI_CHAR, status.MPI_SOURCE, LineTag, MPI_COMM_WORLD, MPI_STATUS_IGNORE),
        "MPI_Recv", what);
  return line;
}

}  // namespace

// Returns at once when nothing is waiting, and then leaves "from" unchanged.
std::optional<std::string> TakeArrivedLine(int& from) {
  int arrived = 0;
  MPI_Status status;
  Check(MPI_Iprobe(MPI_ANY_SOURCE, LineTag, MPI_COMM_WORLD, &arrived, &status), "MPI_Iprobe", "a rank's line");
  if (!arrived) return std::nullopt;
  from = status.MPI_SOURCE;
  return ReceiveProbed(status, "a rank's line");
}

std::string ReceiveLineFrom(int rank, const char* what) {
  const auto deadline = std::chrono::steady_clock::now() + MeetingLimit;
  for (;;) {
    int arrived = 0;
    MPI_Status status;
    // Probes for this rank alone, so lines from other ranks stay queued. Polling instead of a
    // blocking receive lets the time limit apply.
    Check(MPI_Iprobe(rank, LineTag, MPI_COMM_WORLD, &arrived, &status), "MPI_Iprobe", what);
    if (arrived) return ReceiveProbed(status, what);
    if (std::chrono::steady_clock::now() >= deadline) {
      AbortWorld("rank " + std::to_string(rank) + " sent no line for " + what + " within " +
                     std::to_string(MeetingLimit.count()) + " s; ending the job",
                 ExitRefused);
    }
    std::this_thread::sleep_for(PollInterval);
  }
}

}  // namespace orv::cli
