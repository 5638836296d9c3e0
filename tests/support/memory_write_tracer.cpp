#include "memory_write_tracer.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__linux__)

#include <csignal>
#include <cstdint>

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

const std::size_t kMaxStores = 1 << 16;
// EFLAGS.TF: the CPU traps after the next instruction, the faulting store, once it has run.
const greg_t kTrapFlag = 0x100;

// The handlers' state lives in its own mapping, never on a page that the tracer protects.
struct TraceState
{
    char* begin;
    char* end;
    char* pagesBegin;
    std::size_t pagesLength;
    std::size_t pageSize;
    char* openPages[2];
    int openCount;
    std::size_t count;
    std::size_t offsets[kMaxStores];
};

TraceState* state = nullptr;

void onSegv(int, siginfo_t* info, void* context)
{
    char* address = static_cast<char*>(info->si_addr);
    if (address < state->pagesBegin || address >= state->pagesBegin + state->pagesLength || state->openCount == 2) {
        signal(SIGSEGV, SIG_DFL);
        return;
    }
    if (address >= state->begin && address < state->end && state->count < kMaxStores)
        state->offsets[state->count++] = std::size_t(address - state->begin);
    char* page = state->pagesBegin + (std::size_t(address - state->pagesBegin) / state->pageSize) * state->pageSize;
    mprotect(page, state->pageSize, PROT_READ | PROT_WRITE);
    state->openPages[state->openCount++] = page;
    static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_EFL] |= kTrapFlag;
}

void onTrap(int, siginfo_t*, void* context)
{
    for (int i = 0; i < state->openCount; ++i)
        mprotect(state->openPages[i], state->pageSize, PROT_READ);
    state->openCount = 0;
    static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_EFL] &= ~kTrapFlag;
}

}  // namespace

bool MemoryWriteTracer::isSupported()
{
    return true;
}

std::vector<std::size_t> MemoryWriteTracer::run(void* block, std::size_t size, const std::function<void()>& work)
{
    void* mapping = mmap(nullptr, sizeof(TraceState), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        return {};
    state = static_cast<TraceState*>(mapping);
    state->pageSize = std::size_t(sysconf(_SC_PAGESIZE));
    state->begin = static_cast<char*>(block);
    state->end = state->begin + size;
    state->pagesBegin = state->begin - std::uintptr_t(state->begin) % state->pageSize;
    state->pagesLength = ((std::size_t(state->end - state->pagesBegin) + state->pageSize - 1) / state->pageSize) * state->pageSize;
    state->openCount = 0;
    state->count = 0;

    struct sigaction segv = {};
    struct sigaction trap = {};
    struct sigaction oldSegv;
    struct sigaction oldTrap;
    segv.sa_sigaction = onSegv;
    segv.sa_flags = SA_SIGINFO;
    trap.sa_sigaction = onTrap;
    trap.sa_flags = SA_SIGINFO;
    sigaction(SIGSEGV, &segv, &oldSegv);
    sigaction(SIGTRAP, &trap, &oldTrap);

    mprotect(state->pagesBegin, state->pagesLength, PROT_READ);
    work();
    mprotect(state->pagesBegin, state->pagesLength, PROT_READ | PROT_WRITE);

    sigaction(SIGSEGV, &oldSegv, nullptr);
    sigaction(SIGTRAP, &oldTrap, nullptr);
    std::vector<std::size_t> offsets(state->offsets, state->offsets + state->count);
    munmap(mapping, sizeof(TraceState));
    state = nullptr;
    return offsets;
}

#else

bool MemoryWriteTracer::isSupported()
{
    return false;
}

std::vector<std::size_t> MemoryWriteTracer::run(void*, std::size_t, const std::function<void()>& work)
{
    work();
    return {};
}

#endif
