#pragma once
// Where the handles are, read from a picture of the panel alone, as someone looking at the screen would.
//
// Only the handles are black on the panel: each is an 11 × 11 square centred on its point, cut at the
// panel's edges. Handles may overlap or lie exactly on one another, so the picture is explained by the
// fewest squares whose centres lie inside the panel and whose union is exactly the black pixels. A black
// pixel that no such square explains belongs to a point outside the panel.

#include "../Picture.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace HandleFinder {

constexpr int Reach = Picture::HandleReach; // from a point to its square's edge
constexpr int MaxHandles = 4;

struct TSpot
{
    int X = 0, Y = 0;
    friend bool operator==(const TSpot&, const TSpot&) = default;
};

struct TBlackPixels
{
    int Width = 0, Height = 0;
    std::vector<uint8_t> Black; // row by row, 1 where the pixel is black

    TBlackPixels(int W, int H, const std::function<bool(int X, int Y)>& IsBlack)
        : Width(W), Height(H), Black(size_t(W > 0 && H > 0 ? W * H : 0))
    {
        for (int Y = 0; Y < Height; ++Y)
            for (int X = 0; X < Width; ++X)
                Black[size_t(Y * Width + X)] = IsBlack(X, Y) ? 1 : 0;
    }

    bool At(int X, int Y) const
    {
        return X >= 0 && Y >= 0 && X < Width && Y < Height && Black[size_t(Y * Width + X)];
    }
};

struct TReading
{
    // The fewest squares that explain the picture, when at most MaxHandles do.
    std::optional<std::vector<TSpot>> Squares;
    // Black pixels that no square centred inside the panel explains.
    std::vector<TSpot> Unexplained;
    int BlackCount = 0;
};

namespace Detail {

using TBits = std::vector<uint64_t>;

inline bool Empty(const TBits& Bits)
{
    for (uint64_t Word : Bits)
        if (Word)
            return false;
    return true;
}

struct TSearch
{
    std::vector<TBits> Cover;         // per candidate, the black pixels its square holds
    std::vector<std::vector<int>> By; // per black pixel, the candidates holding it
    std::vector<int> Chosen;

    bool Solve(const TBits& Left, int Depth)
    {
        int First = -1;
        for (size_t W = 0; W < Left.size() && First < 0; ++W)
            if (Left[W])
                First = int(W * 64) + __builtin_ctzll(Left[W]);
        if (First < 0)
            return true;
        if (Depth == 0)
            return false;
        for (int Candidate : By[size_t(First)]) {
            TBits Rest = Left;
            for (size_t W = 0; W < Rest.size(); ++W)
                Rest[W] &= ~Cover[size_t(Candidate)][W];
            Chosen.push_back(Candidate);
            if (Solve(Rest, Depth - 1))
                return true;
            Chosen.pop_back();
        }
        return false;
    }
};

} // namespace Detail

inline TReading Read(const TBlackPixels& Picture)
{
    TReading Reading;
    std::vector<int> Index(Picture.Black.size(), -1);
    std::vector<TSpot> Pixels;
    for (int Y = 0; Y < Picture.Height; ++Y)
        for (int X = 0; X < Picture.Width; ++X)
            if (Picture.At(X, Y)) {
                Index[size_t(Y * Picture.Width + X)] = int(Pixels.size());
                Pixels.push_back({X, Y});
            }
    Reading.BlackCount = int(Pixels.size());
    const int Side = 2 * Reach + 1;
    // More black than four whole squares cannot be four handles.
    if (Reading.BlackCount > MaxHandles * Side * Side)
        return Reading;

    const size_t Words = (Pixels.size() + 63) / 64;
    Detail::TSearch Search;
    Search.By.resize(Pixels.size());
    std::vector<TSpot> Centres;
    std::vector<uint8_t> Explained(Pixels.size(), 0);
    // Every square that could have drawn part of the picture has its centre within Reach of a black pixel.
    std::vector<uint8_t> Tried(Picture.Black.size(), 0);
    for (const TSpot& P : Pixels)
        for (int CY = std::max(P.Y - Reach, 0); CY <= std::min(P.Y + Reach, Picture.Height - 1); ++CY)
            for (int CX = std::max(P.X - Reach, 0); CX <= std::min(P.X + Reach, Picture.Width - 1); ++CX) {
                uint8_t& Seen = Tried[size_t(CY * Picture.Width + CX)];
                if (Seen)
                    continue;
                Seen = 1;
                Detail::TBits Bits(Words, 0);
                bool Whole = true;
                for (int Y = CY - Reach; Y <= CY + Reach && Whole; ++Y)
                    for (int X = CX - Reach; X <= CX + Reach && Whole; ++X) {
                        if (X < 0 || Y < 0 || X >= Picture.Width || Y >= Picture.Height)
                            continue;
                        const int I = Index[size_t(Y * Picture.Width + X)];
                        if (I < 0)
                            Whole = false;
                        else
                            Bits[size_t(I) / 64] |= uint64_t(1) << (I % 64);
                    }
                if (!Whole)
                    continue;
                const int Candidate = int(Centres.size());
                Centres.push_back({CX, CY});
                for (size_t I = 0; I < Pixels.size(); ++I)
                    if (Bits[I / 64] >> (I % 64) & 1) {
                        Search.By[I].push_back(Candidate);
                        Explained[I] = 1;
                    }
                Search.Cover.push_back(std::move(Bits));
            }
    for (size_t I = 0; I < Pixels.size(); ++I)
        if (!Explained[I])
            Reading.Unexplained.push_back(Pixels[I]);
    if (!Reading.Unexplained.empty())
        return Reading;

    Detail::TBits All(Words, 0);
    for (size_t I = 0; I < Pixels.size(); ++I)
        All[I / 64] |= uint64_t(1) << (I % 64);
    for (int Depth = 0; Depth <= MaxHandles; ++Depth) {
        Search.Chosen.clear();
        if (Search.Solve(All, Depth)) {
            std::vector<TSpot> Squares;
            for (int Candidate : Search.Chosen)
                Squares.push_back(Centres[size_t(Candidate)]);
            Reading.Squares = Squares;
            break;
        }
    }
    return Reading;
}

} // namespace HandleFinder
