#include "memory_write_tracer.h"

// s390x is left out: its faults give the page of the address, not the address.
#if defined(__linux__) && (defined(__x86_64__) || defined(__i386__) || defined(__aarch64__) || defined(__arm__) || \
                           defined(__powerpc64__) || (defined(__riscv) && __riscv_xlen == 64))

#include <csignal>
#include <cstdint>
#include <cstring>

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

const std::size_t kMaxStores = 1 << 16;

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
    // Where a breakpoint stands in for the instruction after the store, and that instruction's bytes.
    char* breakpoint;
    unsigned char savedCode[4];
    std::size_t count;
    std::size_t offsets[kMaxStores];
};

TraceState* state = nullptr;

// ---- Running the faulting store once --------------------------------------------------------
// x86's trap flag single-steps it. Elsewhere no user-space single-step exists, so the instruction
// after the store is replaced by a breakpoint until it traps: a store is no branch, so the CPU
// runs the store, once, and nothing else before the breakpoint.

#if defined(__x86_64__) || defined(__i386__)

const greg_t kTrapFlag = 0x100;  // EFLAGS.TF

void stopAfterStore(ucontext_t* context)
{
    context->uc_mcontext.gregs[REG_EFL] |= kTrapFlag;
}

bool stoppedAfterStore(ucontext_t* context)
{
    if (!(context->uc_mcontext.gregs[REG_EFL] & kTrapFlag))
        return false;
    context->uc_mcontext.gregs[REG_EFL] &= ~kTrapFlag;
    return true;
}

#else

#if defined(__aarch64__)
const std::uint32_t kBreakpoint = 0xd4200000;  // brk #0
char* programCounter(const ucontext_t* c) { return reinterpret_cast<char*>(c->uc_mcontext.pc); }
void setProgramCounter(ucontext_t* c, char* pc) { c->uc_mcontext.pc = reinterpret_cast<std::uintptr_t>(pc); }
std::size_t instructionLength(const char*, const ucontext_t*) { return 4; }
#elif defined(__powerpc64__)
const std::uint32_t kBreakpoint = 0x7fe00008;  // trap
const int kNip = 32;                           // PT_NIP: the next instruction's address among the registers
char* programCounter(const ucontext_t* c) { return reinterpret_cast<char*>(c->uc_mcontext.gp_regs[kNip]); }
void setProgramCounter(ucontext_t* c, char* pc) { c->uc_mcontext.gp_regs[kNip] = reinterpret_cast<std::uintptr_t>(pc); }
std::size_t instructionLength(const char*, const ucontext_t*) { return 4; }
#elif defined(__riscv)
const std::uint16_t kBreakpoint = 0x9002;  // c.ebreak
char* programCounter(const ucontext_t* c) { return reinterpret_cast<char*>(c->uc_mcontext.__gregs[REG_PC]); }
void setProgramCounter(ucontext_t* c, char* pc) { c->uc_mcontext.__gregs[REG_PC] = reinterpret_cast<std::uintptr_t>(pc); }
// The two low bits of the first halfword tell a 4-byte instruction from a compressed one.
std::size_t instructionLength(const char* pc, const ucontext_t*)
{
    std::uint16_t first;
    std::memcpy(&first, pc, sizeof first);
    return (first & 3) == 3 ? 4 : 2;
}
#elif defined(__arm__)
const std::uint32_t kArmBreakpoint = 0xe7f000f0;  // udf #0 in the A32 set
const std::uint16_t kThumbBreakpoint = 0xde00;    // udf #0 in the T32 set
const unsigned long kThumbState = 0x20;           // CPSR.T
char* programCounter(const ucontext_t* c) { return reinterpret_cast<char*>(c->uc_mcontext.arm_pc); }
void setProgramCounter(ucontext_t* c, char* pc) { c->uc_mcontext.arm_pc = reinterpret_cast<std::uintptr_t>(pc); }
bool inThumbState(const ucontext_t* c) { return c->uc_mcontext.arm_cpsr & kThumbState; }
// A T32 instruction takes two halfwords when its first one starts with 0b11101, 0b11110 or 0b11111.
std::size_t instructionLength(const char* pc, const ucontext_t* c)
{
    if (!inThumbState(c))
        return 4;
    std::uint16_t first;
    std::memcpy(&first, pc, sizeof first);
    return (first >> 11) >= 0x1d ? 4 : 2;
}
#endif

// Lets the code pages around [at, at + length) be written (prot adds PROT_WRITE) or not.
void protectCode(char* at, std::size_t length, int prot)
{
    char* first = at - std::uintptr_t(at) % state->pageSize;
    char* last = (at + length - 1) - std::uintptr_t(at + length - 1) % state->pageSize;
    mprotect(first, std::size_t(last - first) + state->pageSize, prot);
}

void writeCode(char* at, const void* code, std::size_t length)
{
    protectCode(at, length, PROT_READ | PROT_WRITE | PROT_EXEC);
    std::memcpy(at, code, length);
    protectCode(at, length, PROT_READ | PROT_EXEC);
    __builtin___clear_cache(at, at + length);
}

std::size_t breakpointLength(const ucontext_t* context)
{
#if defined(__arm__)
    return inThumbState(context) ? sizeof kThumbBreakpoint : sizeof kArmBreakpoint;
#else
    (void)context;
    return sizeof kBreakpoint;
#endif
}

// A store that spans two protected pages faults twice: the breakpoint goes in once.
void stopAfterStore(ucontext_t* context)
{
    if (state->breakpoint)
        return;
    char* pc = programCounter(context);
    char* next = pc + instructionLength(pc, context);
    const std::size_t length = breakpointLength(context);
    std::memcpy(state->savedCode, next, length);
#if defined(__arm__)
    writeCode(next, inThumbState(context) ? static_cast<const void*>(&kThumbBreakpoint) : &kArmBreakpoint, length);
#else
    writeCode(next, &kBreakpoint, length);
#endif
    state->breakpoint = next;
}

// The breakpoint trapped: the instruction it stood for goes back and runs next.
bool stoppedAfterStore(ucontext_t* context)
{
    if (!state->breakpoint)
        return false;
    writeCode(state->breakpoint, state->savedCode, breakpointLength(context));
    setProgramCounter(context, state->breakpoint);
    state->breakpoint = nullptr;
    return true;
}

#endif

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
    stopAfterStore(static_cast<ucontext_t*>(context));
}

// SIGTRAP, or SIGILL where the breakpoint is an invalid instruction; any other comes back
// unhandled and ends the process.
void onStoppedAfterStore(int signalNumber, siginfo_t*, void* context)
{
    if (!stoppedAfterStore(static_cast<ucontext_t*>(context))) {
        signal(signalNumber, SIG_DFL);
        return;
    }
    for (int i = 0; i < state->openCount; ++i)
        mprotect(state->openPages[i], state->pageSize, PROT_READ);
    state->openCount = 0;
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
    state->breakpoint = nullptr;
    state->count = 0;

    struct sigaction segv = {};
    struct sigaction stopped = {};
    struct sigaction oldSegv;
    struct sigaction oldTrap;
    struct sigaction oldIll;
    segv.sa_sigaction = onSegv;
    segv.sa_flags = SA_SIGINFO;
    stopped.sa_sigaction = onStoppedAfterStore;
    stopped.sa_flags = SA_SIGINFO;
    sigaction(SIGSEGV, &segv, &oldSegv);
    sigaction(SIGTRAP, &stopped, &oldTrap);
    sigaction(SIGILL, &stopped, &oldIll);

    mprotect(state->pagesBegin, state->pagesLength, PROT_READ);
    work();
    mprotect(state->pagesBegin, state->pagesLength, PROT_READ | PROT_WRITE);

    sigaction(SIGSEGV, &oldSegv, nullptr);
    sigaction(SIGTRAP, &oldTrap, nullptr);
    sigaction(SIGILL, &oldIll, nullptr);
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
