// The run's traces on standard output: one sink that knows the verbosity, so that the code which has something
// to tell says at what level, and the sink decides whether it is told.
#ifndef TESSIRO_IO_TRACE_H_
#define TESSIRO_IO_TRACE_H_

#include <cstdint>
#include <iostream>

namespace seqan {

// Class Trace: verbosity 0 is quiet; -v gives 1, -vv gives 3 (level 2 and 3 texts both appear).
class Trace
{
public:
    explicit Trace(int verbosity, std::ostream & out = std::cout) : verbosity_(verbosity), out_(out) {}

    bool on(int level) const { return verbosity_ >= level; }

    // Function operator(): write(stream) runs when level is on.
    template <typename TWrite>
    void operator()(int level, TWrite const & write) const
    {
        if (on(level))
            write(out_);
    }

    // Function progress(): at level 2 a dot every 100 placed variants and the count every 1000.
    void progress(uint64_t placed) const
    {
        if (!on(2))
            return;
        if (placed % 100 == 0)
            out_ << "." << std::flush;
        if (placed % 1000 == 0)
            out_ << placed << std::flush;
    }

    // Function keys(): at level 3 the keys of a map placed so far.
    template <typename TMap>
    void keys(TMap const & infos) const
    {
        if (!on(3))
            return;
        out_ << "currently in map: ";
        for (typename TMap::const_iterator it = infos.begin(); it != infos.end(); ++it)
            out_ << it->first << "\t";
        out_ << std::endl;
    }

private:
    int verbosity_;
    std::ostream & out_;
};

}  // namespace seqan

#endif  // TESSIRO_IO_TRACE_H_
